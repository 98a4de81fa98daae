#pragma once
// The judgement of the four chosen files that the game files screen shows: a verdict per package, whether the keys
// look right, how many DLC of the chosen release are there, and whether a build may start. Cached against the
// choices, so a frame re-reads files only when a choice changed.

#include <atomic>
#include <cstdint>
#include <string>

#include "setup/choices/choice_table.hpp"

// The next evaluate_choices judges the choices afresh, whatever was judged before.
void mark_unevaluated(ChoiceEvaluation& evaluation);

// Whether evaluate_choices also looks at the chosen files on disk: a file (or the DLC folder) whose stamp changed
// since it was judged is judged again.
enum class DiskLook : int32_t { Skip, Look };

// Brings the evaluation up to date with the choices, reading (headers only) the files whose choice changed and, with
// a look, those that changed on disk (of the DLC folder, only the packages whose stamp changed); true when it read
// any. It may block on a file system that stops answering: the window runs it on a worker (choice_look), and reading,
// when given, holds the index in choice_specs of the choice being looked at (-1 once done).
bool evaluate_choices(ChoiceEvaluation& evaluation, const FileChoices& choices, DiskLook look = DiskLook::Skip,
                      std::atomic<int32_t>* reading = nullptr);

// The evaluation holds a judgement of this choice as it is in choices.
bool choice_judged(const FileChoices& choices, const ChoiceEvaluation& evaluation, const ChoiceSpec& spec);

// Why a chosen file cannot be judged, in place of a verdict ("not found", "this is a folder, not a file"); null for
// None.
const char* path_fault_text(PathFault fault);

// The text beside a chosen package in a row that expects one kind; base_id is the base game's id to match (0: none).
std::string verdict_text(const PackageVerdict& verdict, PackageKind expected, uint64_t base_id);

FileRows file_rows(const FileChoices& choices, const ChoiceEvaluation& evaluation);

// "12.3 GB", "512 MB", "40 KB": a size as the system's file manager shows it (units of 1024).
std::string size_text(uint64_t bytes);
// Two sizes shown side by side: as size_text shows them, with more digits where that would show two different sizes
// alike ("4 MB of 4 MB" for a file one byte short).
struct SizePair {
    std::string first;
    std::string second;
};
SizePair size_texts(uint64_t first, uint64_t second);

// The verdict of a cartridge image or a compressed package: what it is, what it holds when its names tell, and what
// to do instead.
std::string other_form_text(const PackageVerdict& verdict, const PackageFacts& facts);

// A split package whose parts are all there and hold all its data: joining them makes the package.
inline bool split_joinable(const PackageFacts& facts)
{
    return facts.form == PackageForm::SplitPackage && facts.missing_part < 0 && facts.parts > 0 &&
           !package_incomplete(facts);
}

// How good a package found or dropped is, so that a worse one never takes a better one's place: a whole package
// outranks a split one that can be joined, which outranks an incomplete one.
enum class PackageRank : int32_t { Incomplete = 0, Split = 1, Whole = 2 };
inline PackageRank package_rank(const PackageFacts& facts)
{
    if (facts.form == PackageForm::SplitPackage)
        return split_joinable(facts) ? PackageRank::Split : PackageRank::Incomplete;
    return package_incomplete(facts) ? PackageRank::Incomplete : PackageRank::Whole;
}

// The verdict of a package that is shorter than its header says.
std::string incomplete_text(const PackageFacts& facts);

// The keys warning's full text for the evaluation's missing master key, naming the package that needs it.
std::string old_keys_text(const ChoiceEvaluation& evaluation);

// A build may start: every required row is good (the base game and its own release's update, both whole, and a
// prod.keys; DLC are optional).
bool rows_ready(const FileRows& rows);
bool choices_ready(const ChoiceEvaluation& evaluation);
