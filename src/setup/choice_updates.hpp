#pragma once
// Every way the choices change after start-up: a picker's result, a searched folder, files dropped onto the window.
// Each change is saved at once.

#include <string>
#include <string_view>
#include <vector>

#include "setup/choices/choice_evaluation.hpp"
#include "setup/pickers/picker_mailbox.hpp"

struct SetupState;

// Saves the choices; a failure is said in the screen's notice (it outranks any other notice of the same change).
void save_choices_of(SetupState& state);

// Why a path cannot be a choice (too long for the system, or one the settings file cannot hold); null when it can.
const char* path_refusal(std::string_view path);

// Starts the search of each folder (and its direct subfolders) for the game files, off the main thread; a search
// still running is stopped and this one runs instead. take_folder_search applies the result.
void start_folder_search(SetupState& state, std::vector<std::string> folders);

// Applies a finished search to the choices and saves them. True when something was applied (start-up's rest may then
// follow: continue_startup). Every turn, like take_picker_result.
bool take_folder_search(SetupState& state);

// Waits for a running search and applies it (tools and tests).
void finish_folder_search(SetupState& state);

// Applies a finished picker's path: the choice its kind sets, or the folder search. True when something was applied.
bool take_picker_result(SetupState& state);

// Places every dropped path and saves the choices once; a refused file leaves every choice as it was and is named in
// the screen's notice. Returns whether a choice may have changed.
bool apply_drops(SetupState& state, const std::vector<std::string>& paths);

// Looks again at where setup runs (the folder, its free space for the chosen files), at once; after any change of the
// choices and before each build.
void check_where_setup_runs(SetupState& state);

// Brings what is known of the choices up to date after any change, at once: their verdicts, where setup runs (free
// space, the folder's notes) and what earlier checks found; a check of packages that are no longer the ones chosen is
// stopped. With a look, files that changed on disk count as changed. It reads the files on the calling thread: only
// before the window shows, and in tools and tests; the window's turns use follow_chosen_files.
void judge_choices(SetupState& state, DiskLook look = DiskLook::Skip);

// Whether this turn (now on the frame clock) looks at the chosen files on disk: every chosen_files_look_seconds, and
// when the window has just gained focus (the user may have been copying them meanwhile).
DiskLook disk_look_due(SetupState& state, double now, bool focus_gained);

// Every turn while the files screen shows, whether it is drawn or not: what judge_choices does, off the main thread.
// A look that has ended is applied (when the choices are still those it looked at); then, unless one still runs, a
// look begins when the choices changed or disk_look_due says so. Never waits on a file or on the worker.
void follow_chosen_files(SetupState& state, double now, bool focus_gained);

// Applies the look that has ended to the choices it was for; true when it applied. Part of follow_chosen_files.
bool take_choice_look(SetupState& state);
// Takes a look that has ended; true when none runs any more.
bool choice_look_answered(SetupState& state);

// Begins a look at the choices as they are (with place_always, where setup runs is checked whatever the look finds);
// false while another runs.
bool begin_choice_look(SetupState& state, DiskLook look, double now, bool place_always = false);

// The rows as the files screen shows them (now on the frame clock): a row whose look has taken longer than a moment
// says "checking..." instead of a verdict, and is not good meanwhile; one not judged yet says nothing before that.
FileRows shown_rows(const SetupState& state, double now);
