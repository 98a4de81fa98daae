#pragma once
// The one frame loop both modes share, from the UI library's set-up to the orderly shutdown.

#include "app/launch_options.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SetupState;

// Sets up the UI, runs frames until the mode says stop, shuts everything down; returns the exit code.
int run_ui(SDL_Window* window, SDL_Renderer* renderer, float display_scale, AppMode mode, const LaunchOptions& options,
           SetupState& setup);
