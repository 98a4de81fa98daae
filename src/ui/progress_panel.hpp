#pragma once
// The running-build panel inside the main card: step title, bar with percentage, statistics, recently compiled units.

#include "progress/events.hpp"
#include "ui/panel_logic.hpp"
#include "ui/window_frame.hpp"

// Leaves the layout cursor at the panel's end.
void draw_progress_panel(const ProgressModel& model, const FrameLayout& layout, float scale, double time,
                         const StatusFallbacks& fallbacks);
