#pragma once
// The four choices (base game, update, keys, DLC folder) and the one table that owns what each one is: its field, its
// key in setup.ini, the build script's switch that takes it, the picker (and drop) that sets it, its row on the game
// files screen and how it is judged. Whatever is done to every choice loops over choice_specs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/game_files/file_access.hpp"
#include "setup/game_files/packages.hpp"
#include "text/texts.hpp"

struct FileChoices {
    std::string base;    // base game package (.nsp)
    std::string update;  // update 1.5.0 package (.nsp)
    std::string keys;    // the user's prod.keys
    std::string dlc_dir; // folder with DLC packages; empty: the base package's own folder

    bool operator==(const FileChoices&) const = default;
};

// What sets a choice: a picker's button, or a drop of a file that the picker would take. The folder search sets
// several at once; NoPicker sets nothing (a drop that is refused).
enum class PickerKind : int32_t {
    NoPicker = 0,
    BaseGamePicker = 1,       // one .nsp file: the base choice
    UpdatePicker = 2,         // one .nsp file: the update choice
    KeysPicker = 3,           // one keys file
    DlcFolderPicker = 4,      // one folder: the DLC folder
    AllFilesFolderPicker = 5, // one folder, searched for everything
};

// A package of the DLC folder as it was last read: its title id holds while its stamp does.
struct DlcEntry {
    std::string path;
    std::optional<FileStamp> stamp; // none for what is no regular file (a link that leads nowhere)
    uint64_t title_id = 0;          // as package_title_id read it

    bool operator==(const DlcEntry&) const = default;
};

// What is known of one chosen file after reading it.
struct ChoiceJudgement {
    PathFault fault = PathFault::None; // what stands in the way of reading it; None when not chosen
    PackageVerdict verdict;            // a package: what its header says
    PackageFacts facts;                // a package: incomplete files, the key generation its ticket needs
    bool named_keys = false;           // a keys file: it is a prod.keys
    int32_t dlc_count = 0;             // the DLC folder: distinct DLC of the chosen release in it
    std::string folder;                // the DLC folder: the choice, or the base package's folder when that is empty
    MasterKeyNames master_keys;        // a keys file that is a prod.keys: the master keys it names
    std::optional<FileStamp> stamp;    // the file as it was when judged; none when nothing was there
    std::vector<DlcEntry> dlc_entries; // the DLC folder: its whole packages in listing order, every one of them
    bool dlc_ids_read = false;         // the DLC folder: the entries' title ids were read (only with a base game)
};

// No real path is this one byte: an evaluated base holding it means "judge afresh".
inline constexpr const char* never_evaluated = "\x01";

// The judgement of the four choices that the game files screen shows.
struct ChoiceEvaluation {
    FileChoices evaluated{never_evaluated, "", "", ""}; // the choices judged last
    ChoiceJudgement base;
    ChoiceJudgement update;
    ChoiceJudgement keys;
    ChoiceJudgement dlcs;
    int32_t missing_master_key = -1; // a master key the packages need that the keys file does not name; -1: none
    PickerKind missing_key_package = PickerKind::NoPicker; // the package whose ticket asks for it
};

// One row of the game files screen.
struct FileRowStatus {
    std::string path;
    std::string text;
    bool good = false;
    bool warning = false; // said in amber: good enough to build with, or (not good) a split package to join
    bool pending = false; // no verdict yet: its choice is being looked at (its look has not answered); not good
};

struct FileRows {
    FileRowStatus base;
    FileRowStatus update;
    FileRowStatus keys;
    FileRowStatus dlcs;
};

enum class ChoiceJudged : int32_t {
    Package,   // a package of the expected kind, whole, of the base game's release
    KeysFile,  // a prod.keys
    DlcFolder, // counted: the DLC of the base game's release in it (judged after the base)
};

struct ChoiceSpec {
    std::string FileChoices::*field;
    const char* ini_key;       // in setup.ini
    const char* script_switch; // of the build script, followed by the path
    bool optional;             // may stay empty: the switch is then left out, and the row never turns red
    PickerKind picker;
    TextId row_label;
    TextId needed; // named in "still needed" while a required row is not good
    ChoiceJudged judged;
    PackageKind expected; // a package: the kind its row wants
    ChoiceJudgement ChoiceEvaluation::*judgement;
    FileRowStatus FileRows::*row;
};

// In the order of the rows on screen, of the script's switches and of judging (the DLC folder needs the base).
inline constexpr ChoiceSpec choice_specs[] = {
    {&FileChoices::base, "base", "-BaseNsp", false, PickerKind::BaseGamePicker, TextId::row_base, TextId::needed_base,
     ChoiceJudged::Package, PackageKind::BaseGame, &ChoiceEvaluation::base, &FileRows::base},
    {&FileChoices::update, "update", "-UpdateNsp", false, PickerKind::UpdatePicker, TextId::row_update,
     TextId::needed_update, ChoiceJudged::Package, PackageKind::UpdatePackage, &ChoiceEvaluation::update,
     &FileRows::update},
    {&FileChoices::keys, "keys", "-Keys", false, PickerKind::KeysPicker, TextId::row_keys, TextId::needed_keys,
     ChoiceJudged::KeysFile, PackageKind::NoFile, &ChoiceEvaluation::keys, &FileRows::keys},
    {&FileChoices::dlc_dir, "dlc_dir", "-DlcDir", true, PickerKind::DlcFolderPicker, TextId::row_dlcs,
     TextId::row_dlcs, ChoiceJudged::DlcFolder, PackageKind::DlcPackage, &ChoiceEvaluation::dlcs, &FileRows::dlcs},
};

// The choice a picker (or a drop) sets; null for the folder search and NoPicker.
const ChoiceSpec* choice_of(PickerKind kind);
