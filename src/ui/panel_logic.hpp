#pragma once
// The decisions behind the steps rail and the running panel, kept apart from the drawing so they can be tested
// without a window. Lengths are in pixels; K is the UI scale and fs = 20 x K the base text size.

#include <array>
#include <cstdint>
#include <string>

#include "progress/events.hpp"
#include "text/texts.hpp"

struct StatusFallbacks {
    TextId started;     // "Working..."
    TextId not_started; // "Waiting..." (monitor) or "Starting..." (setup)
};

enum class StepStatus { Pending, Current, Done, FailedHere };

// The status of step `index` in the rail: failed here, done, current, pending, tested in that order.
StepStatus step_status(int32_t index, int32_t current_step, BuildState state);

// Vertical distance between two steps of the rail: the card's free height shared by n steps, at most 54K.
float rail_pitch(float card_top, float card_bottom, int step_count, float scale);
// The steps the rail shows. Up to the number that fits at rail_min_pitch all of them; beyond, a window of them around
// the current step, with a line above for the ones before it and one below for the ones after it (each slot a pitch).
struct RailWindow {
    int first = 0;         // index of the first step shown
    int shown = 0;         // steps shown
    int hidden_before = 0; // steps before the window: "N earlier" in the slot above it
    int hidden_after = 0;  // steps after it: "+N more" in the slot below it
    bool windowed = false; // the two text slots are taken (the first step sits in slot 1)
    float pitch = 0.0f;
};
RailWindow rail_window(int step_count, int current_step, float card_top, float card_bottom, float scale);

// Centre line (marker centre and label middle) of step `index`.
float step_centre_y(float card_top, int index, float pitch, float scale);
// Half size of the current step's pulsing outline at time t, in units of K (9 to 12).
float current_marker_half(double time);

// "NN%" of the truncated percentage; empty when no fraction was reported (fraction < 0).
std::string percent_text(double fraction);

// One statistic of the row under the bar: a small label over a larger value.
struct PanelStatistic {
    bool shown = false;
    const char* label = "";
    std::string value;
};
// The three columns of the statistics row, left to right.
using PanelStatistics = std::array<PanelStatistic, 3>;
PanelStatistics panel_statistics(const ProgressModel& model, const StatusFallbacks& fallbacks);

// True while the current step is the compile step: the "JUST COMPILED" list (or the first-build hint) is shown.
bool shows_compiled_list(const ProgressModel& model);
// Top of row r of the "JUST COMPILED" list, y3 being the top of its heading.
float compiled_row_top(float y3, int row, float scale);
// How many of `file_count` rows fit: rows are drawn while their top is above card_bottom - 1.5 fs.
int compiled_rows_shown(int file_count, float y3, float card_bottom, float scale);

// A text size that keeps a text of `width` (measured at `size`) within `room`: the size itself when it fits.
float fitted_text_size(float size, float width, float room);
