/*
 * Follows a build through its event file and shows it as a progress panel, a ready screen or a
 * failure screen. On each turn mode_update lets the follower read events and may look at the
 * watched process; what they find ends up in the model's state. mode_draw then picks the screen
 * from that state alone. Buttons answer through MonitorState: close_requested ends the loop, and
 * notice is the line shown under the buttons.
 */
#include "monitor/monitor.hpp"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <imgui.h>

#include <algorithm>

#include "platform/process.hpp"
#include "progress/build_clock.hpp"
#include "progress/failure_report.hpp"
#include "progress/finished_game.hpp"
#include "text/texts.hpp"
#include "ui/draw_kit.hpp"
#include "ui/end_screen.hpp"
#include "ui/palette.hpp"
#include "ui/progress_panel.hpp"
#include "ui/text_draw.hpp"
#include "ui/window_frame.hpp"

namespace {

constexpr double process_interval = 2.0;  // seconds between looks at the watched process

constexpr StatusFallbacks status_fallbacks{TextId::status_working, TextId::status_waiting};

// End screens, in units of K unless noted.
struct EndScreenLayout {
    float bar_gap = 26.0f;
    float bar_height = 34.0f;
    float buttons_below_bar = 70.0f;
    float button_gap = 16.0f;
    float button_height = 56.0f;
    float play_width = 260.0f;
    float play_share = 0.36f;
    float folder_width = 300.0f;
    float folder_share = 0.4f;
    float close_width = 160.0f;
    float failure_gap = 20.0f;
    float failure_close_width = 160.0f;
    float failure_close_height = 52.0f;
    float failure_copy_width = 200.0f; // "Copy details", after Close
    int reason_lines = 3;              // a longer reason is cut there: the buttons keep their place
};
constexpr EndScreenLayout end_layout{};

// A failed start leaves the monitor open with a notice naming the path, so Play can be pressed
// again.
void play(MonitorState& state)
{
    const ProgressModel& model = state.follower.model;
    if (play_game(model.play_path, model.game_folder, state.opener)) {
        state.close_requested = true; // the game is up: the monitor has nothing left to do
        return;
    }
    state.notice = {tr_format(TextId::monitor_play_failed, {model.play_path}), NoticeKind::Problem};
}

// Callers pass a literal format and hand the text over as its argument, so a percent sign in a
// path or an error message is printed as it stands.
void draw_text(ImU32 colour, const char* format, const char* argument)
{
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), format, argument);
}

void draw_success(MonitorState& state, const FrameLayout& layout, float k, double time)
{
    const ProgressModel& model = state.follower.model;
    const float x0 = layout.content_x;
    const float w = layout.content_width;

    draw_end_title(tr(TextId::ready_title), palette::light_gold);
    // The separating space is added only to a text that has something in it, so an empty one
    // brings no stray space into the sentence.
    std::string built_in = built_in_text(model);
    if (!built_in.empty()) built_in += ' ';
    draw_text(palette::text_muted, "%s", tr_format(TextId::monitor_ready_text, {built_in}).c_str());

    const float y = draw_full_bar(layout, end_layout.bar_gap * k, end_layout.bar_height * k, time);

    ImGui::SetCursorScreenPos(ImVec2(x0, y + end_layout.buttons_below_bar * k));
    const float avail = w - 2.0f * end_layout.button_gap * k;
    // Play and the folder button take their full width or a share of the row, whichever is
    // smaller, and Close gets at most what is left. With k 1 and 600 available that is 216, 240
    // and 144, which fills the row exactly; with 968 available all three reach their full 260, 300
    // and 160.
    const float play_w = std::min(end_layout.play_width * k, end_layout.play_share * avail);
    const float folder_w = std::min(end_layout.folder_width * k, end_layout.folder_share * avail);
    const float close_w = std::min(end_layout.close_width * k, avail - play_w - folder_w);

    focus_next_if(state.focus_pending);
    // The case numbers are positions in this list, so reordering the buttons means reordering the
    // cases.
    switch (draw_button_row({{tr(TextId::button_play), play_w, true},
                             {tr(TextId::monitor_open_game_folder), folder_w},
                             {tr(TextId::button_close), close_w}},
                            end_layout.button_height * k, end_layout.button_gap * k)) {
    case 0: play(state); break;
    case 1:
        // Without a known game folder the click does nothing.
        if (!model.game_folder.empty()) state.opener(model.game_folder, "");
        break;
    case 2: state.close_requested = true; break;
    default: break;
    }
    draw_notice(state.notice);
}

std::string vanished_reason(const ProgressModel& model)
{
    return tr_format(TextId::monitor_vanished_reason, {step_label_or_starting(model)});
}

// Vanished is tested first because that state is set here in the monitor, not read from an error
// event, so error_text need not explain it. Otherwise an empty error text falls back to a general
// sentence.
std::string failure_reason(const ProgressModel& model)
{
    if (model.state == BuildState::Vanished) return vanished_reason(model);
    return model.error_text.empty() ? std::string(tr(TextId::monitor_reason_unknown)) : model.error_text;
}

void draw_failure(MonitorState& state, float k)
{
    const ProgressModel& model = state.follower.model;
    const bool vanished = model.state == BuildState::Vanished;
    draw_end_title(tr(vanished ? TextId::vanished_title : TextId::stopped_title), palette::error_red);
    ImGui::Spacing();
    // Only the screen gets the shortened text: monitor_failure_report calls failure_reason again
    // and copies the reason whole.
    const std::string reason =
        ui_text::within_lines(failure_reason(model), ImGui::GetContentRegionAvail().x, end_layout.reason_lines);
    draw_text(palette::text_bright, "%s", reason.c_str());
    ImGui::Spacing();
    draw_text(palette::text_muted, "%s", tr(TextId::monitor_run_again));
    if (!model.log_path.empty())
        draw_text(palette::text_muted, "%s", tr_format(TextId::monitor_printed_in_log, {model.log_path}).c_str());
    else
        draw_text(palette::text_muted, "%s", tr(TextId::monitor_printed_in_terminal));

    ImGui::Dummy(ImVec2(0.0f, end_layout.failure_gap * k));
    focus_next_if(state.focus_pending);
    switch (draw_button_row({{tr(TextId::button_close), end_layout.failure_close_width * k, true},
                             {tr(TextId::button_copy_details), end_layout.failure_copy_width * k}},
                            end_layout.failure_close_height * k, end_layout.button_gap * k)) {
    case 0: state.close_requested = true; break;
    case 1: state.notice = copy_details(monitor_failure_report(state)); break;
    default: break;
    }
    draw_notice(state.notice);
}

} // namespace

// Built afresh from the model at each click, so it needs nothing from the drawing code. The step
// label is filled in only when the model has a current step.
std::string monitor_failure_report(const MonitorState& state)
{
    const ProgressModel& model = state.follower.model;
    FailureReport report;
    report.reason = failure_reason(model);
    if (const BuildStep* step = current_step_of(model)) report.step_label = step->label;
    report.log_path = model.log_path;
    report.release = state.release;
    return format_failure_report(report);
}

// next_pid_check stays 0, so the first look at the process is due as soon as the build has
// started.
MonitorState make_monitor_state(const std::string& events_path, int32_t watched_pid)
{
    MonitorState state;
    reset_follower(state.follower, events_path);
    state.watched_pid = watched_pid;
    return state;
}

// When follow_build returns false the whole call ends there, so the process check and the end
// check run only on turns it lets through. The two-second interval is therefore a minimum: a look
// at 10.0 puts the next one on the first such turn at or after 12.0.
bool poll_monitor_at(MonitorState& state, double now, bool (*is_running)(int32_t pid))
{
    if (!follow_build(state.follower, now)) return false;
    ProgressModel& model = state.follower.model;

    // The process is only watched once the build has announced itself, and only while it runs.
    if (model.state == BuildState::Running && model.started && now >= state.next_pid_check) {
        state.next_pid_check = now + process_interval;
        if (state.watched_pid > 0 && !is_running(state.watched_pid)) {
            follow_to_end(state.follower); // its last words may have landed since
            // The state is tested again because the read just above may have brought Done or
            // Failed. A build that wrote its end and exited between two reads keeps that result;
            // one that is still Running here left without a word.
            if (model.state == BuildState::Running) model.state = BuildState::Vanished;
        }
    }

    // Comes after the process check so that a Vanished set above can count in this same call.
    if (!take_build_end(state.follower)) return false;
    state.focus_pending = true;
    return true;
}

void poll_monitor(MonitorState& state, SDL_Window* window)
{
    // Dividing by 1000.0 keeps the fraction: 1500 ticks become 1.5 seconds.
    if (poll_monitor_at(state, static_cast<double>(SDL_GetTicks()) / 1000.0, process_is_running))
        flash_for_build_end(window);
}

const char* monitor_footer(const ProgressModel& model)
{
    if (model.state == BuildState::Running)
        return tr(TextId::monitor_footer_running);
    return tr(TextId::monitor_footer_ended);
}

// Whichever screen is drawn sits between begin_window_frame and end_main_content, and the layout
// from the first call is needed again by end_window_frame. Keep that order, and don't return early
// from a case, or the frame stays open.
void draw_monitor(MonitorState& state, float scale, double time)
{
    const ProgressModel& model = state.follower.model;
    FrameOptions options;
    options.subtitle = tr(TextId::monitor_subtitle);
    options.header_note = elapsed_note(model, wall_clock_now());
    options.show_steps = model.started;
    options.alert = model.state == BuildState::Failed || model.state == BuildState::Vanished;

    const FrameLayout layout = begin_window_frame(model, scale, options);
    // There is no default: a new build state would leave the middle of the window empty until it
    // gets a case.
    switch (model.state) {
    case BuildState::Running:
        draw_progress_panel(model, layout, scale, time, status_fallbacks);
        break;
    case BuildState::Done:
        draw_success(state, layout, scale, time);
        break;
    case BuildState::Failed:
    case BuildState::Vanished:
        draw_failure(state, scale);
        break;
    }
    end_main_content();
    end_window_frame(layout, monitor_footer(model));
}

// Events are read before the quit request is looked at, so the last turn still takes in what the
// build wrote.
bool mode_update(MonitorState& state, SDL_Window* window, const WindowInput& input)
{
    poll_monitor(state, window); // drops mean nothing here
    return !input.quit_requested;
}

// The flag is read after drawing, so a click on Close ends the loop with the very frame that
// noticed it.
bool mode_draw(MonitorState& state, SDL_Window*, float scale)
{
    draw_monitor(state, scale, ImGui::GetTime());
    return !state.close_requested;
}
