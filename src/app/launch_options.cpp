/*
 * Turns the command line and the environment into plain records, and derives the mode and its
 * texts from them. An events path on the command line selects the build monitor; without one the
 * program runs setup. Variables are read through a lookup function, so the same rules work on any
 * source of values, and read_launch_settings supplies the real environment.
 */
#include "app/launch_options.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/window_metrics.hpp"
#include "platform/environment.hpp"
#include "text/texts.hpp"

namespace {

// strtol semantics (blanks, sign, stop at the first non-digit, no digits give 0), saturated to 32 bits as on
// Windows, where long is 32 bits wide.
int32_t parse_pid(const char* text)
{
    // Where long has 64 bits, 3000000000 parses in full and is then cut to 2147483647.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

LaunchOptions parse_launch_options(int argc, const char* const* argv)
{
    LaunchOptions options;
    if (argc < 3 || argv == nullptr) return options;
    // Taking a value moves i past it, so in "--events --pid 7" the path is "--pid" and 7 is
    // skipped as unknown. A repeated option overwrites the earlier one.
    for (int i = 1; i + 1 < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--events") == 0) {
            options.events_path = argv[++i];
        } else if (std::strcmp(arg, "--pid") == 0) {
            options.watched_pid = parse_pid(argv[++i]);
        }
    }
    return options;
}

AppMode choose_mode(const LaunchOptions& options)
{
    return options.events_path.empty() ? AppMode::Setup : AppMode::BuildMonitor;
}

ModeTexts mode_texts(AppMode mode)
{
    if (mode == AppMode::BuildMonitor) return {tr(TextId::monitor_app_name), tr(TextId::monitor_window_title)};
    return {tr(TextId::setup_window_title), tr(TextId::setup_window_title)};
}

std::string start_failure_line(AppMode mode, const char* sdl_error)
{
    // A std::string must not be built from a null pointer.
    const std::string error = sdl_error != nullptr ? sdl_error : "";
    if (mode == AppMode::BuildMonitor) return "cft-build-ui: " + error + " (the build goes on in its terminal)\n";
    return "cft-recomp-setup: " + error + " (the window could not be opened)\n";
}

LaunchSettings launch_settings_from(const EnvironmentLookup& lookup)
{
    LaunchSettings settings;
    settings.screenshot_path = lookup("CFT_BUILD_UI_SCREENSHOT");
    // An unset variable compares unequal to "0", so the cache stays on unless it is switched off
    // explicitly.
    settings.backdrop_cache = lookup("CFT_BACKDROP_CACHE") != "0";
    const std::optional<std::string> desktop = lookup("XDG_CURRENT_DESKTOP");
    const std::optional<std::string> gamescope_display = lookup("GAMESCOPE_WAYLAND_DISPLAY");
    // The optionals are named locals so that the pointers taken from them stay valid during the
    // call.
    settings.gamescope = is_gamescope(desktop ? desktop->c_str() : nullptr,
                                      gamescope_display ? gamescope_display->c_str() : nullptr);
    // The native dialogs do not work full-screen under gamescope.
    settings.in_app_browser = settings.gamescope || lookup("CFT_IN_APP_BROWSER") == "1";
    settings.files_folder = lookup("CFT_SETUP_FOLDER");
    const std::optional<std::string> autobuild = lookup("CFT_SETUP_AUTOBUILD");
    // Unset, empty and "0" give false; other text, even "no", gives true.
    settings.autobuild = autobuild && !autobuild->empty() && *autobuild != "0";
    settings.debug_renderer = lookup("CFT_DEBUG_RENDERER") == "1";
    settings.language = lookup("CFT_LANGUAGE");
    settings.onedrive = lookup("OneDrive");
    return settings;
}

LaunchSettings read_launch_settings()
{
    return launch_settings_from(environment_variable);
}
