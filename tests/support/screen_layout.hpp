#pragma once
// Where the screens put things at ui_scale 1 (the window at its base size of 1120 x 700), as the GUI tests click and
// look at them.

namespace screen_layout {

inline constexpr int main_card_left = 386; // the main card's left border
inline constexpr int border_y = 400;       // a height at which that border is plain
inline constexpr int content_left = 416;   // the main card's content
inline constexpr int content_right = 416 + 646;
inline constexpr float card_top = 134.0f;
inline constexpr float card_bottom = 636.0f;
inline constexpr float rail_marker_x = 60.0f; // the steps rail's markers

// The files screen.
inline constexpr int row_marker_x = 423;                    // content_left + 7
inline constexpr int row_marker_y[] = {301, 357, 413, 469}; // the four file rows' markers
inline constexpr int primary_button_x = 430;                // "Build the game", Play, Build again
inline constexpr int files_build_y = 556;                   // "Build the game"
inline constexpr int back_to_play_x = 730; // inside Back to Play (700 to 900) before its label; empty without it
inline constexpr int end_primary_y = 352;                   // Play, Build again

// "Copy details": below setup's stopped screen's row of three, after the monitor's failure screen's Close.
inline constexpr int setup_copy_x = 509, setup_copy_y = 438;
inline constexpr int monitor_copy_x = 692, monitor_copy_y = 368;

} // namespace screen_layout
