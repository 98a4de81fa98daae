#pragma once
// The full-window frame both modes draw every frame (background, header, divider, steps rail, main card, footer)
// and the running-build panel inside the main card.

#include <string>

#include "progress/events.hpp"
#include "ui/panel_logic.hpp"

struct FrameLayout {
    float content_x = 0;
    float content_width = 0;
    float card_top = 0;
    float card_bottom = 0;
};

struct FrameOptions {
    const char* subtitle = "";
    std::string header_note;
    bool show_steps = false;
    bool alert = false;
};

// Draws background, header, divider, both cards and the steps rail; opens the window "frame" and inside it the
// child "main", where the caller draws the main card's content.
FrameLayout begin_window_frame(const ProgressModel& model, float scale, const FrameOptions& options);
// Closes the child and the window and draws the footer.
void end_window_frame(const char* footer);

// The running panel: step title, bar with percentage, statistics, recently compiled units. Leaves the layout cursor
// at the panel's end.
void draw_progress_panel(const ProgressModel& model, const FrameLayout& layout, float scale, double time,
                         const StatusFallbacks& fallbacks);
