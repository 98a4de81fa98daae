/*
 * Works out what the steps rail and the running panel show and where, from the progress model, the
 * card's edges and the scale. Nothing here draws or keeps state: each result follows from the
 * arguments, apart from the labels and numbers, which also depend on the current language. The
 * rail functions build on each other, rail_window taking its pitch from rail_pitch, and the
 * compiled list's row count uses the same row positions that compiled_row_top gives.
 */
#include "ui/panel_logic.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "progress/build_clock.hpp"
#include "text/durations.hpp"
#include "text/texts.hpp"
#include "ui/text_draw.hpp"

namespace {

using ui_text::base_font; // fs = 20 x K

// Rail geometry, in units of K.
constexpr float rail_reserved_height = 60.0f; // "STEPS" heading and margins, not shared by the steps
constexpr float rail_max_pitch = 54.0f;
constexpr float rail_min_pitch = 30.0f; // below this the labels would touch: the rail shows a window of the steps
constexpr float rail_first_step = 58.0f; // from card_top to the first step's top

// Pulse of the current step's outline, in units of K.
constexpr float pulse_min_half = 9.0f;
constexpr float pulse_amplitude = 3.0f;
constexpr double pulse_speed = 4.0; // radians per second

// "JUST COMPILED" rows, in units of fs.
constexpr float compiled_first_row = 1.2f;
constexpr float compiled_row_pitch = 1.25f;
constexpr float compiled_bottom_margin = 1.5f;

} // namespace

// With step 3 failed, steps 0 to 2 are done, 3 is marked failed and the later ones stay pending.
// BuildState::Done marks every step done, whatever current_step says.
StepStatus step_status(int32_t index, int32_t current_step, BuildState state)
{
    // The failed step keeps its mark even though a final state was reached, so it is tested first.
    if (index == current_step && (state == BuildState::Failed || state == BuildState::Vanished))
        return StepStatus::FailedHere;
    if (index < current_step || state == BuildState::Done) return StepStatus::Done;
    if (index == current_step) return StepStatus::Current;
    return StepStatus::Pending;
}

float rail_pitch(float card_top, float card_bottom, int step_count, float scale)
{
    if (step_count <= 0) return rail_max_pitch * scale;
    // The result can fall below rail_min_pitch, or below zero on a very low card; rail_window
    // tests for that and switches to a window.
    return std::min((card_bottom - card_top - rail_reserved_height * scale) / static_cast<float>(step_count),
                    rail_max_pitch * scale);
}

RailWindow rail_window(int step_count, int current_step, float card_top, float card_bottom, float scale)
{
    RailWindow window;
    if (step_count <= 0) return window;
    window.pitch = rail_pitch(card_top, card_bottom, step_count, scale);
    window.shown = step_count;
    if (window.pitch >= rail_min_pitch * scale) return window;
    window.pitch = rail_min_pitch * scale;
    const int slots = static_cast<int>((card_bottom - card_top - rail_reserved_height * scale) / window.pitch);
    window.windowed = true;
    // Two slots go to the lines for hidden steps. At scale 1, a card 400 high with 20 steps has
    // 340 free, which is 11 slots of 30 and so 9 steps; with current step 10, first is 6, leaving
    // 6 hidden before and 5 after. Being windowed means fewer slots than steps, so shown never
    // exceeds step_count and the clamp's upper bound stays at zero or more.
    window.shown = std::max(1, slots - 2);
    const int centre = std::clamp(current_step, 0, step_count - 1);
    window.first = std::clamp(centre - window.shown / 2, 0, step_count - window.shown);
    window.hidden_before = window.first;
    window.hidden_after = step_count - window.first - window.shown;
    return window;
}

float step_centre_y(float card_top, int index, float pitch, float scale)
{
    return card_top + rail_first_step * scale + static_cast<float>(index) * pitch + 0.5f * base_font * scale;
}

float current_marker_half(double time)
{
    return pulse_min_half + pulse_amplitude * static_cast<float>(0.5 + 0.5 * std::sin(pulse_speed * time));
}

std::string percent_text(double fraction)
{
    if (fraction < 0) return {};
    char text[16];
    // The cast truncates, so 0.999 shows 99% rather than a finished-looking 100%.
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(fraction * 100.0));
    return text;
}

PanelStatistics panel_statistics(const ProgressModel& model, const StatusFallbacks& fallbacks)
{
    PanelStatistics stats;
    if (shows_time_left(model)) {
        stats[0] = {
            true, tr(TextId::stat_build_steps),
            tr_format(TextId::count_of, {count_text(model.step.done_count), count_text(model.step.total_count)})};
        stats[1] = {true, tr(TextId::stat_time_left), time_left_text(model.step.eta_seconds)};
    } else {
        // In this branch stats[1] keeps its default, shown = false, so the middle column is unused
        // and the step count stays in the third.
        std::string status = model.step.status_text;
        if (status.empty()) status = tr(model.started ? fallbacks.started : fallbacks.not_started);
        stats[0] = {true, tr(TextId::stat_status), std::move(status)};
    }
    std::string this_step = "-";
    if (model.current_step >= 0 && !model.steps.empty()) {
        // Past the last step (a done event) still counts as the last one.
        const std::size_t shown = std::min(static_cast<std::size_t>(model.current_step) + 1, model.steps.size());
        this_step = tr_format(TextId::step_of, {count_text(static_cast<int64_t>(shown)),
                                                count_text(static_cast<int64_t>(model.steps.size()))});
    }
    stats[2] = {true, tr(TextId::stat_this_step), std::move(this_step)};
    return stats;
}

bool shows_compiled_list(const ProgressModel& model)
{
    const BuildStep* step = current_step_of(model);
    return step && step->id == "compile";
}

float compiled_row_top(float y3, int row, float scale)
{
    const float fs = base_font * scale;
    return y3 + compiled_first_row * fs + static_cast<float>(row) * compiled_row_pitch * fs;
}

int compiled_rows_shown(int file_count, float y3, float card_bottom, float scale)
{
    const float limit = card_bottom - compiled_bottom_margin * base_font * scale;
    // With scale 1, y3 = 100 and card_bottom = 255 the limit is 225; the tops are 124, 149, 174,
    // 199 and 224, so five rows fit. A file_count of zero gives none.
    int rows = 0;
    while (rows < file_count && compiled_row_top(y3, rows, scale) < limit) ++rows;
    return rows;
}

float fitted_text_size(float size, float width, float room)
{
    // The negated comparisons also return the size unchanged when a length is NaN, and past them
    // width is above zero, so the division is defined. A text 250 wide at size 20 in a room of 200
    // becomes 16.
    if (!(width > room) || !(room > 0.0f)) return size;
    return size * room / width;
}
