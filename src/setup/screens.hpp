#pragma once
// Setup's four screens inside the window frame's main card, and the stop confirmation over them.

#include "ui/window_frame.hpp"

struct SDL_Window;
struct SetupState;
struct SetupView;

// Whether a button's activation in this frame counts: by the keyboard or gamepad always, by the mouse only once
// `since` (when the button took its place) is click_settle_seconds ago.
bool activation_counts(double since, double time);
// The same for a button of the screen drawn, which took its place when the screen came (the first screen at once).
bool screen_settled(const SetupView& view, double time);

void draw_files_screen(SetupState& state, const FrameLayout& layout, SDL_Window* window);
void draw_building_screen(SetupState& state, const FrameLayout& layout, double time);
void draw_ready_screen(SetupState& state, const FrameLayout& layout, double time);
void draw_stopped_screen(SetupState& state, const FrameLayout& layout);

// In the window "frame" after the main card: opens "Stop the build?" when asked and draws it while open. True when
// "Stop and close" was pressed.
bool draw_stop_confirmation(SetupState& state, float scale);
