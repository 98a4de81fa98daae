// Entry point: parse the arguments, choose the mode, open the hidden window sized for the display, create the
// renderer, let setup initialise, then show the window and hand over to the frame loop.

#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cstdio>
#include <string>

#include "app/app_window.hpp"
#include "app/launch_options.hpp"
#include "app/ui_loop.hpp"
#include "app/window_metrics.hpp"
#include "monitor/monitor.hpp"
#include "platform/program_info.hpp"
#include "platform/ui_languages.hpp"
#include "text/language_choice.hpp"
#include "text/texts.hpp"
#include "setup/setup_mode.hpp"

namespace {

constexpr int exit_setup_failed = 1;
constexpr int exit_no_window = 3;

int fail_start(AppMode mode)
{
    std::fputs(start_failure_line(mode, SDL_GetError()).c_str(), stderr);
    return exit_no_window;
}

} // namespace

int main(int argc, char** argv)
{
    const LaunchOptions options = parse_launch_options(argc, argv);
    const LaunchSettings settings = read_launch_settings();
    const AppMode mode = choose_mode(options);
    set_language(choose_language(settings.language, user_ui_languages()));
    const ModeTexts texts = mode_texts(mode);

    SDL_SetHint(SDL_HINT_APP_NAME, texts.app_name);
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) return fail_start(mode);

    AppWindow app;
    if (!open_app_window(app, texts, settings.gamescope)) return fail_start(mode);
    // For support reports: which of SDL's renderers this machine ended up with.
    if (settings.debug_renderer) std::fprintf(stderr, "cft: renderer %s\n", SDL_GetRendererName(app.renderer));

    // Both records outlive SDL: a file dialog that reports late still finds its mailbox.
    SetupState setup;
    MonitorState monitor = make_monitor_state(options.events_path, options.watched_pid);
    int exit_code = 0;
    if (mode == AppMode::Setup) {
        setup.pickers.in_app_browser = settings.in_app_browser;
        std::string message;
        if (!init_setup(setup, {settings.files_folder, settings.autobuild, settings.onedrive}, message)) {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, tr(TextId::setup_window_title), message.c_str(), app.window);
            return exit_setup_failed;
        }
        show_app_window(app);
        exit_code = run_ui(app, settings, setup);
    } else {
        // Started from a setup folder (the build script starts it so), the monitor names the release it builds.
        const std::string setup_folder = find_setup_folder(program_folder());
        if (!setup_folder.empty()) monitor.release = release_of_setup_folder(setup_folder);
        show_app_window(app);
        exit_code = run_ui(app, settings, monitor);
    }
    close_app_window(app);
    SDL_Quit();
    return exit_code;
}
