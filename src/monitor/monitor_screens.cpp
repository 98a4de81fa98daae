// The monitor's screens: the progress panel while the build runs, then its ready or failure screen.
#include <SDL3/SDL_video.h>
#include <imgui.h>

#include "monitor/monitor.hpp"
#include "progress/build_clock.hpp"
#include "progress/failure_report.hpp"
#include "progress/finished_game.hpp"
#include "text/texts.hpp"
#include "ui/draw_kit.hpp"
#include "ui/end_screen.hpp"
#include "ui/palette.hpp"
#include "ui/progress_panel.hpp"
#include "ui/window_frame.hpp"

namespace {

constexpr StatusFallbacks status_fallbacks{TextId::status_working, TextId::status_waiting};

// The three entries of ready_buttons stand in the order in which draw_success lists its buttons;
// change both together.
constexpr EndScreenLayout end_layout{
    .bar_gap = 26.0f,
    .bar_height = 34.0f,
    .buttons_below_bar = 70.0f,
    .button_height = 56.0f,
    .button_gap = 16.0f,
    .ready_buttons = {{{260.0f, 0.36f}, {300.0f, 0.4f}, {160.0f, 0.0f}}}, // Play, game folder, Close
    .failure_gap = 20.0f,
    .failure_button_height = 52.0f,
    .reason_lines = 3,
};

// The failure screen's buttons, in units of K.
constexpr float failure_close_width = 160.0f;
constexpr float failure_copy_width = 200.0f;

// The outcome goes into the state: close_requested, which mode_draw reads right after drawing, or
// a notice that draw_success shows in the same frame.
void play(MonitorState& state)
{
    const ProgressModel& model = state.follower.model;
    if (play_game(model.play_path, model.game_folder, state.opener)) {
        state.close_requested = true; // the game is up: the monitor has nothing left to do
        return;
    }
    state.notice = {tr_format(TextId::monitor_play_failed, {model.play_path}), NoticeKind::Problem};
}

// Fills in a ReadyScreen record, leaves the drawing to draw_end_screen and acts on the button
// index that comes back.
void draw_success(MonitorState& state, const FrameLayout& layout, double time)
{
    const ProgressModel& model = state.follower.model;
    ReadyScreen screen;
    screen.title = tr(TextId::ready_title);
    std::string built_in = built_in_text(model);
    // An empty text gets no space, so the sentence it is put into gains no gap from it.
    if (!built_in.empty()) built_in += ' ';
    screen.text = tr_format(TextId::monitor_ready_text, {built_in});
    // The row gives no real widths, unlike the failure row; its figures are in
    // end_layout.ready_buttons.
    screen.buttons = {{{tr(TextId::button_play), 0.0f, true},
                       {tr(TextId::monitor_open_game_folder)},
                       {tr(TextId::button_close)}}};
    // The cases count the buttons in the order listed above: 0 is Play, 1 the game folder, 2
    // Close. Other values mean there is nothing to do.
    switch (draw_end_screen(screen, end_layout, layout, time, state.focus_pending)) {
    case 0: play(state); break;
    case 1:
        if (!model.game_folder.empty()) state.opener(model.game_folder, "");
        break;
    case 2: state.close_requested = true; break;
    default: break;
    }
    draw_notice(state.notice);
}

// Serves both the screen and the copied report, so the two give the same cause. Vanished goes
// first and names the step the build had reached; for another failure the build's own error text
// is used, or a general sentence when it is empty.
std::string failure_reason(const ProgressModel& model)
{
    if (model.state == BuildState::Vanished)
        return tr_format(TextId::monitor_vanished_reason, {step_label_or_starting(model)});
    return model.error_text.empty() ? std::string(tr(TextId::monitor_reason_unknown)) : model.error_text;
}

void draw_failure(MonitorState& state, const FrameLayout& layout)
{
    const ProgressModel& model = state.follower.model;
    FailureScreen screen;
    screen.title = tr(model.state == BuildState::Vanished ? TextId::vanished_title : TextId::stopped_title);
    // The reason is handed over whole; the limit of three lines travels separately in end_layout.
    screen.reason = failure_reason(model);
    // The second hint tells where the build's output can be found: the log when its path is known,
    // else the terminal.
    screen.hints = {tr(TextId::monitor_run_again),
                    model.log_path.empty() ? std::string(tr(TextId::monitor_printed_in_terminal))
                                           : tr_format(TextId::monitor_printed_in_log, {model.log_path})};
    screen.rows = {{{tr(TextId::button_close), failure_close_width, true},
                    {tr(TextId::button_copy_details), failure_copy_width}}};
    switch (draw_end_screen(screen, end_layout, layout, state.focus_pending)) {
    case 0: state.close_requested = true; break;
    case 1: state.notice = copy_details(monitor_failure_report(state)); break;
    default: break;
    }
    draw_notice(state.notice);
}

} // namespace

// Works out the reason again from the model instead of taking it from the screen. The log path and
// release are added here and may both be empty.
std::string monitor_failure_report(const MonitorState& state)
{
    const ProgressModel& model = state.follower.model;
    FailureReport report = failure_report_of(model, failure_reason(model));
    report.log_path = model.log_path;
    report.release = state.release;
    return format_failure_report(report);
}

const char* monitor_footer(const ProgressModel& model)
{
    if (model.state == BuildState::Running)
        return tr(TextId::monitor_footer_running);
    return tr(TextId::monitor_footer_ended);
}

void draw_monitor(MonitorState& state, float scale, double time)
{
    const ProgressModel& model = state.follower.model;
    FrameOptions options;
    options.subtitle = tr(TextId::monitor_subtitle);
    options.header_note = elapsed_note(model, wall_clock_now());
    // The steps stay hidden until the build has announced itself.
    options.show_steps = model.started;
    options.alert = model.state == BuildState::Failed || model.state == BuildState::Vanished;

    const FrameLayout layout = begin_window_frame(model, scale, options);
    // Failed and Vanished share one screen, which picks its own title and reason. With no default,
    // a state added later draws nothing between the frame calls until it has a case.
    switch (model.state) {
    case BuildState::Running:
        draw_progress_panel(model, layout, scale, time, status_fallbacks);
        break;
    case BuildState::Done:
        draw_success(state, layout, time);
        break;
    case BuildState::Failed:
    case BuildState::Vanished:
        draw_failure(state, layout);
        break;
    }
    end_main_content();
    end_window_frame(layout, monitor_footer(model));
}

// Returns false in the same frame in which Close was pressed or Play succeeded, as the drawing
// sets the flag first.
bool mode_draw(MonitorState& state, SDL_Window*, float scale)
{
    draw_monitor(state, scale, ImGui::GetTime());
    return !state.close_requested;
}
