#pragma once
// The program's one window and its renderer: created hidden and sized for the display before the mode starts,
// shown once the mode is ready, destroyed by the same owner after the frame loop.

#include "app/launch_options.hpp"

struct SDL_Window;
struct SDL_Renderer;

struct AppWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    float display_scale = 1.0f; // measured once, 1.0 to 3.0
};

// False when the window or the renderer could not be made (SDL's error says why); what was made is released.
bool open_app_window(AppWindow& app, const ModeTexts& texts, bool gamescope);
void show_app_window(AppWindow& app);
void close_app_window(AppWindow& app);
