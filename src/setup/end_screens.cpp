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

namespace ready_layout {
constexpr float bar_gap = 22.0f;
constexpr float bar_height = 34.0f;
constexpr float buttons_below_bar = 66.0f;
constexpr float button_height = 56.0f;
constexpr float button_gap = 16.0f;
constexpr float play_width = 240.0f;
constexpr float play_share = 0.3f;
constexpr float shortcut_width = 300.0f;
constexpr float shortcut_share = 0.38f;
constexpr float folder_width = 300.0f;
constexpr float files_gap = 14.0f;
constexpr float change_width = 340.0f;
constexpr float change_height = 2.0f; // fs
} // namespace ready_layout

namespace stopped_layout {
constexpr float buttons_gap = 14.0f;
constexpr float button_height = 52.0f;
constexpr float button_gap = 16.0f;
constexpr float again_width = 220.0f;
constexpr float log_width = 240.0f;
constexpr float change_width = 200.0f;
constexpr float copy_width = 200.0f; // "Copy details", on a line of its own below the others
constexpr int reason_lines = 3;      // a longer reason is cut there: the buttons keep their place
} // namespace stopped_layout

constexpr StatusFallbacks setup_fallbacks{TextId::status_working, TextId::status_starting};

// What the stopped screen shows, and the output that setup kept.
std::string stopped_report(const SetupState& state)
{
    const ProgressModel& model = state.follower.model;
    FailureReport report;
    report.reason = stopped_reason(model);
    if (const BuildStep* step = current_step_of(model)) report.step_label = step->label;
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
                    ImVec2(building_layout::cancel_width * k, building_layout::cancel_height * k), false, !stopping))
        cancel_build(state);
}

void draw_ready_screen(SetupState& state, const FrameLayout& layout, double time)
{
    using namespace ready_layout;
    const float k = layout.scale;
    draw_end_title(tr(TextId::ready_title), palette::light_gold);
    ui_text::coloured(palette::text_muted, ready_text(state.follower.model).c_str());
    const float bar_top = draw_full_bar(layout, bar_gap * k, bar_height * k, time);
    ImGui::SetCursorScreenPos(ImVec2(layout.content_x, bar_top + buttons_below_bar * k));

    const float w = layout.content_width - 2.0f * button_gap * k;
    const float play_w = std::min(play_width * k, play_share * w);
    const float shortcut_w = std::min(shortcut_width * k, shortcut_share * w);
    const float folder_w = std::min(folder_width * k, w - play_w - shortcut_w);
    focus_next_if(state.focus_primary);
    switch (draw_button_row({{tr(TextId::button_play), play_w, true},
                             {tr(TextId::button_desktop_shortcut), shortcut_w},
                             {tr(TextId::button_open_game_folder), folder_w}},
                            button_height * k, button_gap * k)) {
    case 0:
        if (Notice failed = play_built_game(state.places); !failed.text.empty()) state.notice = std::move(failed);
        break;
    case 1: state.notice = make_desktop_shortcut(state.places); break;
    case 2: open_game_folder(state.places); break;
    default: break;
    }
    draw_notice(state.notice);
    draw_notice({build_log_note(state.run), NoticeKind::Problem});

    ImGui::Dummy(ImVec2(0.0f, files_gap * k));
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(palette::text_muted), "%s",
                       tr_format(TextId::game_files_at, {parent_folder(state.choices.base)}).c_str());
    if (draw_button(tr(TextId::button_change_or_build_again),
                    ImVec2(std::min(change_width * k, layout.content_width), change_height * ui_text::base_font * k), false,
                    true)) {
        state.screen = SetupScreen::Files;
        state.notice = {};
        state.focus_primary = true;
    }
}

void draw_stopped_screen(SetupState& state, const FrameLayout& layout)
{
    using namespace stopped_layout;
    const float k = layout.scale;
    draw_end_title(tr(TextId::stopped_title), palette::error_red);
    ImGui::Spacing();
    const std::string reason = ui_text::within_lines(stopped_reason(state.follower.model), layout.content_width,
                                                     stopped_layout::reason_lines);
    ui_text::coloured(palette::text_bright, reason.c_str());
    ImGui::Spacing();
    ui_text::coloured(palette::text_muted, tr(TextId::stopped_hint));
    ImGui::Dummy(ImVec2(0.0f, buttons_gap * k));
    focus_next_if(state.focus_primary);
    // The three fixed widths need more than the card has at the smallest sizes: narrow them alike rather than cut
    // the last one off.
    const float room = layout.content_width - 2.0f * button_gap * k;
    const float fit = std::min(1.0f, room / ((again_width + log_width + change_width) * k));
    const bool leftovers = build_leftovers_running(state.run); // no second build beside them
    switch (draw_button_row({{tr(TextId::button_build_again), again_width * k * fit, true, !leftovers},
                             {tr(TextId::button_open_build_log), log_width * k * fit},
                             {tr(TextId::button_change_files), change_width * k * fit}},
                            button_height * k, button_gap * k)) {
    case 0: start_build(state); break;
    case 1: open_build_log(state.places); break;
    case 2:
        if (state.notice.kind != NoticeKind::Problem) state.notice = {}; // said; the files screen shows only problems
        state.screen = SetupScreen::Files;
        state.focus_primary = true;
        break;
    default: break;
    }
    ImGui::Dummy(ImVec2(0.0f, buttons_gap * k));
    if (draw_button_row({{tr(TextId::button_copy_details), copy_width * k * fit}}, button_height * k, 0.0f) == 0)
        state.notice = copy_details(stopped_report(state));
    draw_notice(state.notice);
    if (leftovers) draw_notice({tr(TextId::build_leftovers), NoticeKind::Problem});
    draw_notice({build_log_note(state.run), NoticeKind::Problem});
}
