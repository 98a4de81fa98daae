// Setup's building, ready and stopped screens.
#include <imgui.h>

#include <algorithm>

#include "platform/utf8_path.hpp"
#include "progress/failure_report.hpp"
#include "text/texts.hpp"
#include "setup/build_flow.hpp"
#include "setup/game_actions.hpp"
#include "setup/screen_texts.hpp"
#include "setup/screens.hpp"
#include "setup/setup_state.hpp"
#include "ui/draw_kit.hpp"
#include "ui/end_screen.hpp"
#include "ui/notice.hpp"
#include "ui/palette.hpp"
#include "ui/progress_panel.hpp"
#include "ui/text_draw.hpp"

namespace {

// In units of K unless marked fs.
namespace building_layout {
constexpr float cancel_width = 160.0f;
constexpr float cancel_height = 48.0f;
} // namespace building_layout

constexpr EndScreenLayout end_layout{
    .bar_gap = 22.0f,
    .bar_height = 34.0f,
    .buttons_below_bar = 66.0f,
    .button_height = 56.0f,
    .button_gap = 16.0f,
    .ready_buttons = {{{240.0f, 0.3f}, {300.0f, 0.38f}, {300.0f, 0.0f}}}, // Play, shortcut, game folder
    .failure_gap = 14.0f,
    .failure_button_height = 52.0f,
    .reason_lines = 3,
};

// Play is held this long after it started the game: a second press (a double click, Enter held) would start a
// second game before the first has shown.
constexpr double play_quiet_seconds = 3.0;

// What the ready screen adds under its buttons.
namespace ready_layout {
constexpr float files_gap = 14.0f;
constexpr float change_width = 340.0f;
constexpr float change_height = 2.0f; // fs
} // namespace ready_layout

// The stopped screen's buttons, "Copy details" on a line of its own below the others.
namespace stopped_layout {
constexpr float again_width = 220.0f;
constexpr float log_width = 240.0f;
constexpr float change_width = 200.0f;
constexpr float copy_width = 200.0f;
} // namespace stopped_layout

constexpr StatusFallbacks setup_fallbacks{TextId::status_working, TextId::status_starting};

// What the stopped screen shows, and the output that setup kept.
std::string stopped_report(const SetupState& state)
{
    FailureReport report = failure_report_of(state.follower.model, stopped_reason(state.follower.model));
    report.log_path = state.places.log_path;
    report.release = state.places.release;
    report.last_output = last_output_lines(state.run, report_output_lines);
    return format_failure_report(report);
}

} // namespace

void draw_building_screen(SetupState& state, const FrameLayout& layout, double time)
{
    const float k = layout.scale;
    draw_progress_panel(state.follower.model, layout, k, time, setup_fallbacks);
    const bool stopping = state.run.stopping; // asked to end: its end shows on a later turn
    if (draw_button(tr(stopping ? TextId::button_stopping : TextId::button_cancel),
                    ImVec2(building_layout::cancel_width * k, building_layout::cancel_height * k), false, !stopping) &&
        screen_settled(state.view, time))
        cancel_build(state);
}

void draw_ready_screen(SetupState& state, const FrameLayout& layout, double time)
{
    using namespace ready_layout;
    const float k = layout.scale;
    ReadyScreen screen;
    screen.title = tr(TextId::ready_title);
    screen.text = ready_text(state.follower.model);
    const bool play_free = !state.game_started_at || time - *state.game_started_at >= play_quiet_seconds;
    screen.buttons = {{{tr(TextId::button_play), 0.0f, true, play_free},
                       {tr(TextId::button_desktop_shortcut)},
                       {tr(TextId::button_open_game_folder)}}};
    int clicked = draw_end_screen(screen, end_layout, layout, time, state.view.focus_primary);
    if (!screen_settled(state.view, time)) clicked = -1;
    switch (clicked) {
    case 0:
        if (Notice failed = play_built_game(state.places, state.opener); !failed.text.empty())
            state.notice = std::move(failed);
        else
            state.game_started_at = time;
        break;
    case 1: state.notice = make_desktop_shortcut(state.places); break;
    case 2: open_game_folder(state.places, state.opener); break;
    default: break;
    }
    draw_notice(state.notice);
    draw_notice({build_log_note(state.run), NoticeKind::Problem});

    ImGui::Dummy(ImVec2(0.0f, files_gap * k));
    const std::string files_at = tr_format(TextId::game_files_at, {parent_folder(state.choices.base)});
    ui_text::coloured(palette::text_muted, files_at.c_str());
    if (draw_button(tr(TextId::button_change_or_build_again),
                    ImVec2(std::min(change_width * k, layout.content_width), change_height * ui_text::base_font * k),
                    false, true)) {
        state.view.screen = SetupScreen::Files;
        state.notice = {};
        state.view.focus_primary = true;
    }
}

void draw_stopped_screen(SetupState& state, const FrameLayout& layout)
{
    using namespace stopped_layout;
    FailureScreen screen;
    screen.title = tr(TextId::stopped_title);
    screen.reason = stopped_reason(state.follower.model);
    // A cancelled build's reason says that building again continues; the hint would say it a second time.
    if (!state.run.stopping) screen.hints = {tr(TextId::stopped_hint)};
    const bool leftovers = build_leftovers_running(state.run); // no second build beside them
    screen.rows = {{{tr(TextId::button_build_again), again_width, true, !leftovers},
                    {tr(TextId::button_open_build_log), log_width},
                    {tr(TextId::button_change_files), change_width}},
                   {{tr(TextId::button_copy_details), copy_width}}};
    int clicked = draw_end_screen(screen, end_layout, layout, state.view.focus_primary);
    if (!screen_settled(state.view, ImGui::GetTime())) clicked = -1;
    switch (clicked) {
    case 0: ask_build_start(state); break;
    case 1: open_build_log(state.places); break;
    case 2:
        if (state.notice.kind != NoticeKind::Problem) state.notice = {}; // said; the files screen shows only problems
        state.view.screen = SetupScreen::Files;
        state.view.focus_primary = true;
        break;
    case 3: state.notice = copy_details(stopped_report(state)); break;
    default: break;
    }
    draw_notice(state.notice);
    if (leftovers) draw_notice({tr(TextId::build_leftovers), NoticeKind::Problem});
    draw_notice({build_log_note(state.run), NoticeKind::Problem});
}
