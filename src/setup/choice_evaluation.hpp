#pragma once
// The judgement of the four chosen files that the game files screen shows: a verdict per package, whether the keys
// look right, how many DLC of the chosen release are there, and whether a build may start. Cached against the
// choices, so a frame re-reads files only when a choice changed.

#include <cstdint>
#include <string>

#include "setup/file_access.hpp"
#include "setup/packages.hpp"
#include "setup/settings.hpp"

// No real path is this one byte: an evaluated base holding it means "judge afresh".
inline constexpr const char* never_evaluated = "\x01";

struct ChoiceEvaluation {
    FileChoices evaluated{never_evaluated, "", "", ""}; // the choices judged last
    PackageVerdict base_verdict;
    PackageVerdict update_verdict;
    PackageFacts base_facts; // what their headers say: incomplete files, the key generation their tickets need
    PackageFacts update_facts;
    bool keys_ok = false;
    int32_t missing_master_key = -1; // a master key the packages need that the keys file does not name; -1: none
    PathFault base_fault = PathFault::None; // what stands in the way of reading a chosen file; None when not chosen
    PathFault update_fault = PathFault::None;
    PathFault keys_fault = PathFault::None;
    int32_t dlc_count = 0;  // distinct DLC of the chosen release in dlc_folder
    std::string dlc_folder; // the dlc_dir choice, or the base package's folder when that is empty
};

// The next evaluate_choices judges the choices afresh, whatever was judged before.
void mark_unevaluated(ChoiceEvaluation& evaluation);

// Brings the evaluation up to date with the choices; true when it had to read files.
bool evaluate_choices(ChoiceEvaluation& evaluation, const FileChoices& choices);

// The text beside a chosen package in a row that expects one kind; base_id is the base game's id to match (0: none).
std::string verdict_text(const PackageVerdict& verdict, PackageKind expected, uint64_t base_id);

// One row of the game files screen.
struct FileRowStatus {
    std::string path;
    std::string text;
    bool good = false;
    bool warning = false; // good enough to build with, but said in amber
};

struct FileRows {
    FileRowStatus base;
    FileRowStatus update;
    FileRowStatus keys;
    FileRowStatus dlcs;
};

FileRows file_rows(const FileChoices& choices, const ChoiceEvaluation& evaluation);

// "12.3 GB", "512 MB", "40 KB": a size as the system's file manager shows it (units of 1024).
std::string size_text(uint64_t bytes);

// The verdict of a package that is shorter than its header says.
std::string incomplete_text(const PackageFacts& facts);

// The keys warning's full text for a missing master key (its index).
std::string old_keys_text(int32_t master_key);

// A build may start: the base game and its own release's update, both whole, and a prod.keys. DLC are optional.
bool choices_ready(const ChoiceEvaluation& evaluation);
