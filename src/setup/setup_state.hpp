#pragma once
// Setup mode's one record: it lives for the whole run, and every setup function takes it (or the part it needs).

#include <atomic>
#include <cstdint>
#include <string>

#include "progress/events.hpp"
#include "setup/build_runner.hpp"
#include "setup/choice_evaluation.hpp"
#include "setup/file_browser.hpp"
#include "setup/pickers.hpp"
#include "setup/settings.hpp"

enum class SetupScreen : int32_t { Files = 0, Building = 1, Ready = 2, Stopped = 3 };

struct SetupState {
    // Where setup lives; fixed once init_setup has run.
    std::string setup_folder; // holds the build script
    std::string release = default_release;
    std::string settings_path; // <local app data>/CFT-Recomp/setup.ini
    std::string events_path;
    std::string log_path;
    std::string built_record_path;
    std::string game_folder;
    std::string game_exe;

    // What the user chose, and what is on screen.
    FileChoices choices;
    SetupScreen screen = SetupScreen::Files;

    // The build as its events tell it.
    ProgressModel model = make_setup_model();
    EventReader reader;

    // The run of the build script, and what the user is told.
    BuildRun build;
    std::atomic<bool> running{false}; // from a good start until poll_build sees PowerShell end
    uint32_t exit_code = 0;           // PowerShell's, once its end was seen
    std::string message;              // a one-line notice: a failed start, Play and shortcut results
    bool focus_primary = false;       // the next screen puts keyboard focus on its primary button
    bool stop_prompt = false;         // the stop confirmation is asked for
    bool drag_over = false;           // files are dragged over the files screen: the main card is highlighted
    double next_poll = 0.0;           // seconds, on the poll clock

    // Results of the native dialogs, handed over from their threads.
    PickerMailbox picker;
    // Under gamescope (or when asked for) the pickers open the in-app browser instead of the native dialogs.
    bool in_app_browser = false;
    FileBrowser browser;

    // What the chosen files are; redone only when a choice changes.
    ChoiceEvaluation evaluation;
};
