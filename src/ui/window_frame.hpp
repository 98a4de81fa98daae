#pragma once
// The full-window frame both modes draw every frame: background, header, divider, steps rail, main card, footer.

#include <string>

#include "progress/events.hpp"

// Where the frame put things; end_window_frame takes it back to place the footer.
struct FrameLayout {
    float content_x = 0;
    float content_width = 0;
    float card_top = 0;
    float card_bottom = 0;
    float content_bottom = 0; // the main card's content is clipped below this
    float origin_x = 0; // the viewport's work area
    float origin_y = 0;
    float scale = 1;
};

struct FrameOptions {
    const char* subtitle = "";
    std::string header_note;
    bool show_steps = false;
    bool alert = false;
    bool highlight = false; // the main card in gold: something is dragged over it
};

// Draws background, header, divider, both cards and the steps rail; opens the window "frame" and inside it the
// child "main", where the caller draws the main card's content.
FrameLayout begin_window_frame(const ProgressModel& model, float scale, const FrameOptions& options);
// Closes the child "main"; the window "frame" stays open (for a popup drawn over everything).
void end_main_content();
// Draws the footer and closes the window "frame".
void end_window_frame(const FrameLayout& layout, const char* footer);
