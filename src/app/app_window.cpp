/*
 * Makes, shows and tears down the window and renderer held in one AppWindow. Opening keeps the
 * window hidden while it is measured, sized and centred; showing is a separate, later call that
 * needs the renderer to exist.
 */
#include "app/app_window.hpp"

#include <SDL3/SDL.h>

#include "platform/window_icon.hpp"
#include "app/window_metrics.hpp"

bool open_app_window(AppWindow& app, const ModeTexts& texts, bool gamescope)
{
    SDL_WindowFlags flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (gamescope) flags |= SDL_WINDOW_FULLSCREEN;
    app.window = SDL_CreateWindow(texts.window_title, window_metrics.base_width, window_metrics.base_height, flags);
    if (app.window == nullptr) return false;
    set_window_icon(app.window);

    app.display_scale = clamp_display_scale(SDL_GetWindowDisplayScale(app.window));
    SDL_Rect usable{};
    // Under gamescope the window is full-screen, so nothing is fitted. If SDL cannot give the
    // usable bounds, the window keeps its base size and gets no minimum.
    if (!gamescope && SDL_GetDisplayUsableBounds(SDL_GetDisplayForWindow(app.window), &usable)) {
        const WindowSize size = fitted_window_size(app.display_scale, usable.w, usable.h);
        SDL_SetWindowSize(app.window, size.width, size.height);
        SDL_SetWindowMinimumSize(app.window, window_metrics.min_width, window_metrics.min_height);
        SDL_SetWindowPosition(app.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    app.renderer = SDL_CreateRenderer(app.window, nullptr);
    return app.renderer != nullptr;
}

void show_app_window(AppWindow& app)
{
    SDL_SetRenderVSync(app.renderer, 1);
    SDL_ShowWindow(app.window);
}

void close_app_window(AppWindow& app)
{
    // The renderer goes before the window it draws to.
    if (app.renderer != nullptr) SDL_DestroyRenderer(app.renderer);
    if (app.window != nullptr) SDL_DestroyWindow(app.window);
    app.renderer = nullptr;
    app.window = nullptr;
}
