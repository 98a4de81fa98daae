#include "monitor/monitor.hpp"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <imgui.h>

#include <algorithm>

#include "platform/process.hpp"
#include "platform/shell.hpp"
#include "progress/durations.hpp"
#include "progress/failure_report.hpp"
#include "ui/draw_kit.hpp"
#include "ui/palette.hpp"
#include "ui/end_screen.hpp"
#include "ui/progress_panel.hpp"
#include "ui/window_frame.hpp"

namespace {

constexpr double refresh_interval = 0.25; // seconds between reads of the events file
constexpr double process_interval = 2.0;  // seconds between looks at the watched process

constexpr const char* subtitle = "Building the PC version from your own copy of the game";
constexpr StatusFallbacks status_fallbacks{"Working...", "Waiting..."};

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
};
constexpr EndScreenLayout end_layout{};

bool is_final(BuildState state)
{
    return state != BuildState::Running;
}

void play_game(MonitorState& state)
{
    const ProgressModel& model = state.model;
    if (!model.play_path.empty() && state.opener(model.play_path, model.game_folder)) {
        state.close_requested = true; // the game is up: the monitor has nothing left to do
        return;
    }
    state.play_error = "The game could not be started from here: start it from " + model.play_path;
}

void draw_text(ImU32 colour, const char* format, const char* argument)
{
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), format, argument);
}

void draw_success(MonitorState& state, const FrameLayout& layout, float k, double time)
{
    const ProgressModel& model = state.model;
    const float x0 = layout.content_x;
    const float w = layout.content_width;

    draw_end_title("Your game is ready", palette::light_gold);
    const std::string built_in = format_duration(build_seconds(model));
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(palette::text_muted),
                       "Built in %s. It can now be started from here or from %s.", built_in.c_str(),
                       "cft.exe in the game folder");

    const float y = draw_full_bar(layout, end_layout.bar_gap * k, end_layout.bar_height * k, time);

    ImGui::SetCursorScreenPos(ImVec2(x0, y + end_layout.buttons_below_bar * k));
    const float avail = w - 2.0f * end_layout.button_gap * k;
    const float play_w = std::min(end_layout.play_width * k, end_layout.play_share * avail);
    const float folder_w = std::min(end_layout.folder_width * k, end_layout.folder_share * avail);
    const float close_w = std::min(end_layout.close_width * k, avail - play_w - folder_w);

    focus_next_if(state.focus_pending);
    switch (draw_button_row({{"Play", play_w, true}, {"Open the game folder", folder_w}, {"Close", close_w}},
                            end_layout.button_height * k, end_layout.button_gap * k)) {
    case 0: play_game(state); break;
    case 1:
        if (!model.game_folder.empty()) state.opener(model.game_folder, "");
        break;
    case 2: state.close_requested = true; break;
    default: break;
    }

    if (!state.play_error.empty()) draw_text(palette::error_red, "%s", state.play_error.c_str());
}

std::string vanished_reason(const ProgressModel& model)
{
    const BuildStep* step = current_step_of(model);
    return "Its terminal window was closed, or it was stopped, during \"" +
           (step != nullptr ? step->label : std::string("Starting")) + "\".";
}

std::string failure_reason(const ProgressModel& model)
{
    if (model.state == BuildState::Vanished) return vanished_reason(model);
    return model.error_text.empty() ? std::string("See the terminal window for the reason.") : model.error_text;
}

void draw_failure(MonitorState& state, float k)
{
    const ProgressModel& model = state.model;
    const bool vanished = model.state == BuildState::Vanished;
    draw_end_title(vanished ? "The build is no longer running" : "The build stopped", palette::error_red);
    ImGui::Spacing();
    draw_text(palette::text_bright, "%s", failure_reason(model).c_str());
    ImGui::Spacing();
    draw_text(palette::text_muted, "%s", "Running it again continues where it stopped.");
    if (!model.log_path.empty())
        draw_text(palette::text_muted, "Everything it printed is in %s", model.log_path.c_str());
    else
        draw_text(palette::text_muted, "%s", "Everything it printed is in its terminal window.");

    ImGui::Dummy(ImVec2(0.0f, end_layout.failure_gap * k));
    focus_next_if(state.focus_pending);
    switch (draw_button_row({{"Close", end_layout.failure_close_width * k, true},
                             {"Copy details", end_layout.failure_copy_width * k}},
                            end_layout.failure_close_height * k, end_layout.button_gap * k)) {
    case 0: state.close_requested = true; break;
    case 1: state.notice = copy_to_clipboard(monitor_failure_report(state)); break;
    default: break;
    }
    if (!state.notice.empty()) draw_text(palette::text_muted, "%s", state.notice.c_str());
}

} // namespace

std::string monitor_failure_report(const MonitorState& state)
{
    FailureReport report;
    report.reason = failure_reason(state.model);
    if (const BuildStep* step = current_step_of(state.model)) report.step_label = step->label;
    report.log_path = state.model.log_path;
    report.release = state.release;
    return format_failure_report(report);
}

MonitorState make_monitor_state(const std::string& events_path, int32_t watched_pid)
{
    MonitorState state;
    state.reader.events_path = events_path;
    state.watched_pid = watched_pid;
    return state;
}

bool poll_monitor_at(MonitorState& state, double now, bool (*is_running)(int32_t pid))
{
    if (state.next_refresh > now) return false;
    state.next_refresh = now + refresh_interval;
    const BuildState old_state = state.model.state;
    refresh(state.reader, state.model);

    // The process is only watched once the build has announced itself, and only while it runs.
    if (state.model.state == BuildState::Running && state.model.started && now >= state.next_pid_check) {
        state.next_pid_check = now + process_interval;
        if (state.watched_pid > 0 && !is_running(state.watched_pid)) {
            refresh(state.reader, state.model); // its last words may have landed since
            if (state.model.state == BuildState::Running) state.model.state = BuildState::Vanished;
        }
    }

    if (state.model.state == old_state || !is_final(state.model.state)) return false;
    state.focus_pending = true;
    return true;
}

void poll_monitor(MonitorState& state, SDL_Window* window)
{
    if (poll_monitor_at(state, static_cast<double>(SDL_GetTicks()) / 1000.0, process_is_running))
        SDL_FlashWindow(window, SDL_FLASH_UNTIL_FOCUSED);
}

std::string monitor_header_note(const ProgressModel& model, double now)
{
    if (!model.started) return {};
    return "Elapsed  " + format_duration(elapsed_seconds(model, now));
}

const char* monitor_footer(const ProgressModel& model)
{
    if (!is_final(model.state))
        return "Closing this window does not stop the build. Every detail is in its terminal window.";
    return "You can close this window.";
}

void draw_monitor(MonitorState& state, float scale, double time)
{
    const ProgressModel& model = state.model;
    FrameOptions options;
    options.subtitle = subtitle;
    options.header_note = monitor_header_note(model, wall_clock_now());
    options.show_steps = model.started;
    options.alert = model.state == BuildState::Failed || model.state == BuildState::Vanished;

    const FrameLayout layout = begin_window_frame(model, scale, options);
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

bool mode_update(MonitorState& state, SDL_Window* window, const WindowInput& input)
{
    poll_monitor(state, window); // drops mean nothing here
    return !input.quit_requested;
}

bool mode_draw(MonitorState& state, SDL_Window*, float scale)
{
    draw_monitor(state, scale, ImGui::GetTime());
    return !state.close_requested;
}
