#pragma once
// What the command line gave, and the mode it selects.

#include <cstdint>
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
