// Entry point: parse the arguments, choose the mode, open the hidden window sized for the display, create the
// renderer, let setup initialise, then show the window and hand over to the frame loop.

#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/launch_options.hpp"
#include "app/ui_loop.hpp"
#include "app/window_icon.hpp"
#include "app/window_metrics.hpp"
#include "setup/setup_mode.hpp"

namespace {

constexpr int exit_setup_failed = 1;
constexpr int exit_no_window = 3;

int fail_start()
{
    std::fprintf(stderr, "cft-build-ui: %s (the build goes on in its terminal)\n", SDL_GetError());
    return exit_no_window;
}

} // namespace

int main(int argc, char** argv)
{
    const LaunchOptions options = parse_launch_options(argc, argv);
    const AppMode mode = choose_mode(options);
    const ModeTexts texts = mode_texts(mode);

    SDL_SetHint(SDL_HINT_APP_NAME, texts.app_name);
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) return fail_start();

    const bool gamescope = is_gamescope(std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("GAMESCOPE_WAYLAND_DISPLAY"));
    SDL_WindowFlags flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (gamescope) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* window =
        SDL_CreateWindow(texts.window_title, window_metrics.base_width, window_metrics.base_height, flags);
    if (window == nullptr) return fail_start();
    set_window_icon(window);

    const float display_scale = clamp_display_scale(SDL_GetWindowDisplayScale(window));
    SDL_Rect usable{};
    if (!gamescope && SDL_GetDisplayUsableBounds(SDL_GetDisplayForWindow(window), &usable)) {
        const WindowSize size = fitted_window_size(display_scale, usable.w, usable.h);
        SDL_SetWindowSize(window, size.width, size.height);
        SDL_SetWindowMinimumSize(window, window_metrics.min_width, window_metrics.min_height);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    if (renderer == nullptr) return fail_start();

    SetupState setup;
    if (mode == AppMode::Setup) {
        std::string message;
        if (!init_setup(setup, message)) {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "CFT Recomp Setup", message.c_str(), window);
            return exit_setup_failed;
        }
    }

    SDL_SetRenderVSync(renderer, 1);
    SDL_ShowWindow(window);
    return run_ui(window, renderer, display_scale, mode, options, setup);
}
