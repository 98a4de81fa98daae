#pragma once
// Setup mode's one record: it lives for the whole run and is made of records with one job each. Functions take the
// part they need, or the whole record where they change the screen.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/shell.hpp"
#include "progress/build_follower.hpp"
#include "setup/background/build_process.hpp"
#include "setup/choices/choice_evaluation.hpp"
#include "setup/background/check_workers.hpp"
#include "setup/background/choice_look.hpp"
#include "setup/background/folder_search.hpp"
#include "setup/background/part_join.hpp"
#include "setup/choices/place_checks.hpp"
#include "setup/pickers/pickers.hpp"
#include "setup/choices/settings.hpp"
#include "setup/default_steps.hpp"
#include "setup/choices/places.hpp"
#include "ui/notice.hpp"

enum class SetupScreen : int32_t { Files = 0, Building = 1, Ready = 2, Stopped = 3 };

struct SetupState;

// Start-up's last steps, which wait for its folder search: the ready screen when the game is built from these choices,
// and an automatic build when the launch asked for one.
struct StartupRest {
    bool waiting = false;
    bool autobuild = false;
    std::function<void(SetupState&)> start_build; // how an automatic build is started
    bool turns_begun = false; // the window's turns have begun: the choices are no longer judged at once
    bool build_waits = false; // the automatic build waits for the look at the choices the search found
};

// A button that takes the place of another (Cancel where Build the game was, Stop checking where Check the files
// was, the next screen's buttons) takes no mouse click for this long: the second click of a double click would land
// on it. A key acts at once: it activates on its press, which a screen that came after it has not seen.
inline constexpr double click_settle_seconds = 0.4;

// While the files screen shows, the chosen files are looked at on disk this often (and when the window gains focus):
// a file that finishes copying, is cut short or is deleted gets its new verdict within this time.
inline constexpr double chosen_files_look_seconds = 1.5;

// The screen shown and what it is asked to do on its next frames.
struct SetupView {
    SetupScreen screen = SetupScreen::Files;
    bool focus_primary = false; // the next screen puts keyboard focus on its primary button
    bool stop_prompt = false;   // the stop confirmation is asked for
    bool close_when_ended = false; // closing was asked while the build was ending: setup closes once it has ended
    bool drag_over = false;     // files are dragged over the files screen: the main card is highlighted
    std::optional<SetupScreen> drawn_screen; // the screen the last frame drew; none before the first
    double drawn_since = -1e9;               // frame clock: when that screen was first drawn after another
    double check_button_since = -1e9;        // when "Check the files" turned into "Stop checking" or back
    double join_button_since = -1e9;         // when "Join the parts" turned into "Stop joining" or back
    bool files_crowded = false; // the files screen had no room for all it holds: its reassurance line gives way
    bool files_tight = false;   // not even for its rows and one line of notes: the gaps between its rows give way
};

// "Join the parts": the run and the choice it is for.
struct PartJoins {
    PartJoin run;
    PickerKind picker = PickerKind::NoPicker;
    std::string split_folder;
};

// The looks at the chosen files, run beside the window, and what waits for one.
struct ChoiceLooks {
    ChoiceLook run;
    bool focus_look = false;      // the window gained focus while a look ran: the disk is looked at once it answers
    uint64_t build_waits_for = 0; // a build start waits for the look of this number (0: none waits)
    bool check_waits = false;     // "Check the files" was clicked before the choices were judged: a look answers first
    bool join_waits = false;      // likewise "Join the parts"
};

struct SetupState {
    SetupPlaces places;  // where setup lives; fixed once init_setup has run
    FileChoices choices; // what the user chose, saved at every change
    SetupView view;
    BuildFollower follower{make_setup_model()}; // the build as its events tell it
    BuildRun run;                               // the run of the build script
    Notice notice;                              // a failed start, a refused drop, Play, shortcut and copy results
    ShellOpener opener = open_in_shell;         // how Play and the folder buttons hand a path to the desktop
    std::optional<double> game_started_at;      // when Play last started the game (frame clock, seconds)
    Pickers pickers;
    FolderSearch search;                            // a folder search, run off the main thread
    StartupRest startup_rest;                       // start-up's last steps, waiting for its folder search
    ChoiceEvaluation evaluation; // what the chosen files are; redone when a choice or a chosen file changes
    double files_looked_at = -1e9; // frame clock: when the chosen files were last looked at on disk
    ChoiceLooks looks;             // the evaluation and the place are brought up to date off the main thread
    PlaceSystem place_system;    // how the place is looked at (this machine's, from init_setup on)
    PlaceNotes place;            // where setup runs: checked with the choices and before each build
    ContentChecks checks;        // "Check the files": its run, its record, what is known of the chosen packages
    PartJoins joins;             // "Join the parts", of a split package chosen
};
