#pragma once
// Setup's four screens inside the window frame's main card, and the stop confirmation over them.

#include "setup/pickers.hpp"
#include "ui/window_frame.hpp"

struct SDL_Window;
struct SetupState;

void draw_files_screen(SetupState& state, const FrameLayout& layout, SDL_Window* window);
void draw_building_screen(SetupState& state, const FrameLayout& layout, double time);
void draw_ready_screen(SetupState& state, const FrameLayout& layout, double time);
void draw_stopped_screen(SetupState& state, const FrameLayout& layout);

// One row of the files screen: marker, label and verdict, the path under them, the picker button at the right.
void draw_file_row(SetupState& state, const FrameLayout& layout, SDL_Window* window, const char* label,
                   const std::string& path, bool good, const std::string& verdict, PickerKind picker,
                   const char* button);

// In the window "frame" after the main card: opens "Stop the build?" when asked and draws it while open. True when
// "Stop and close" was pressed.
bool draw_stop_confirmation(SetupState& state, float scale);
