#pragma once
// What the command line and the environment gave, and the mode it selects. The environment is read here, once, at
// start; everything below takes what it needs from these records.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum class AppMode { Setup, BuildMonitor };

struct LaunchOptions {
    std::string events_path; // the events file the build monitor follows; empty selects setup
    int32_t watched_pid = 0; // 0 or negative: no process is watched
};

// The walk only looks at an argument that has a successor, so the last argument is never an option, and an
// option's value is taken even when it looks like an option itself.
LaunchOptions parse_launch_options(int argc, const char* const* argv);

AppMode choose_mode(const LaunchOptions& options);

struct ModeTexts {
    const char* app_name; // the SDL_APP_NAME hint
    const char* window_title;
};

ModeTexts mode_texts(AppMode mode);

// The line on standard error when SDL, the window or the renderer cannot be made. Only the monitor has a build that
// goes on in its terminal; setup has none to speak of.
std::string start_failure_line(AppMode mode, const char* sdl_error);

// The program's settings from the environment (the README lists them).
struct LaunchSettings {
    std::optional<std::string> screenshot_path; // CFT_BUILD_UI_SCREENSHOT: a BMP of the 60th counted frame, then exit
    bool backdrop_cache = true;                 // CFT_BACKDROP_CACHE=0 draws the backdrop every frame
    bool in_app_browser = false;                // CFT_IN_APP_BROWSER=1, or gamescope: pickers open the in-app browser
    std::optional<std::string> files_folder;    // CFT_SETUP_FOLDER: a folder searched for the game files at start
    bool autobuild = false;                     // CFT_SETUP_AUTOBUILD set, not empty, not "0": build at once
    bool gamescope = false;                     // XDG_CURRENT_DESKTOP or GAMESCOPE_WAYLAND_DISPLAY say so
    bool debug_renderer = false;                // CFT_DEBUG_RENDERER=1: name the renderer in use on stderr
    std::optional<std::string> language; // CFT_LANGUAGE: English or Portuguese, over the system's
    std::optional<std::string> onedrive;        // OneDrive: a folder that OneDrive syncs (a note on the files screen)
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The settings as the lookup gives the variables; read_launch_settings looks in this process's environment.
LaunchSettings launch_settings_from(const EnvironmentLookup& lookup);
LaunchSettings read_launch_settings();
