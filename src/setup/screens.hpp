#pragma once
// Setup's four screens inside the window frame's main card, and the stop confirmation over them.

#include "ui/window_frame.hpp"

struct SDL_Window;
struct SetupState;

void draw_files_screen(SetupState& state, const FrameLayout& layout, SDL_Window* window);
void draw_building_screen(SetupState& state, const FrameLayout& layout, double time);
void draw_ready_screen(SetupState& state, const FrameLayout& layout, double time);
void draw_stopped_screen(SetupState& state, const FrameLayout& layout);

// In the window "frame" after the main card: opens "Stop the build?" when asked and draws it while open. True when
// "Stop and close" was pressed.
bool draw_stop_confirmation(SetupState& state, float scale);
