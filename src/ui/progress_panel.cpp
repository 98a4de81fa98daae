#include "ui/progress_panel.hpp"

#include <cfloat>

#include <imgui.h>

#include "progress/build_follower.hpp"
#include "text/texts.hpp"
#include "ui/draw_kit.hpp"
#include "ui/palette.hpp"
#include "ui/text_draw.hpp"

namespace {

using ui_text::base_font;

// Running panel, same units.
namespace panel {
constexpr float title_font = 1.45f; // x 20, pushed as a font size
constexpr float bar_gap = 18.0f;
constexpr float bar_height = 34.0f;
constexpr float stats_gap = 52.0f;        // from the bar's top
constexpr float stat_label_size = 0.8f;   // fs
constexpr float stat_value_size = 1.15f;  // fs, one fs below the label
constexpr float stat_column_gap = 12.0f;  // kept free before the next column
constexpr float list_gap = 3.2f;          // fs below the statistics' top
constexpr float hint_size = 0.9f;         // fs
constexpr float list_heading_size = 0.8f; // fs
constexpr float row_diamond_x = 5.0f;
constexpr float row_diamond_half = 3.0f;
constexpr float row_text_x = 18.0f;
constexpr float row_text_size = 0.95f; // fs
constexpr float end_gap = 9.5f;        // fs below the list's top: where the layout cursor is left
} // namespace panel

} // namespace

void draw_progress_panel(const ProgressModel& model, const FrameLayout& layout, float scale, double time,
                         const StatusFallbacks& fallbacks)
{
    const float k = scale;
    const float fs = base_font * k;
    const float x0 = layout.content_x;
    const float w = layout.content_width;
    ImDrawList* list = ImGui::GetWindowDrawList();

    ImGui::PushFont(nullptr, panel::title_font * base_font);
    ui_text::coloured(palette::light_gold, step_label_or_starting(model).c_str());
    ImGui::PopFont();

    const float y = ImGui::GetCursorScreenPos().y + panel::bar_gap * k;
    const float bar_height = panel::bar_height * k;
    draw_progress_bar(list, ImVec2(x0, y), ImVec2(x0 + w, y + bar_height), model.step.fraction, time, k);

    const std::string percent = percent_text(model.step.fraction);
    if (!percent.empty()) {
        const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(fs, FLT_MAX, 0.0f, percent.c_str());
        const ImVec2 at(x0 + (w - size.x) / 2, y + (bar_height - size.y) / 2);
        ui_text::draw(list, fs, ImVec2(at.x + 1, at.y + 1), palette::text_shadow, percent.c_str());
        ui_text::draw(list, fs, at, palette::text_bright, percent.c_str());
    }

    const float y2 = y + panel::stats_gap * k;
    const float column = w / 3;
    const PanelStatistics stats = panel_statistics(model, fallbacks);
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (!stats[i].shown) continue;
        const float x = x0 + static_cast<float>(i) * column;
        ui_text::draw(list, panel::stat_label_size * fs, ImVec2(x, y2), palette::text_muted, stats[i].label);
        // Counts of nine digits and more would run into the next column: such a value is drawn smaller.
        const float value_size = panel::stat_value_size * fs;
        const float room = column - panel::stat_column_gap * k;
        const char* value = stats[i].value.c_str();
        float size = fitted_text_size(value_size, ui_text::width(value_size, value), room);
        // Glyphs are placed on whole pixels at each size, so a width does not shrink exactly with it: measured again.
        for (int pass = 0; pass < 3 && ui_text::width(size, value) > room; ++pass)
            size = fitted_text_size(size, ui_text::width(size, value), room);
        ui_text::draw(list, size, ImVec2(x, y2 + fs), palette::text_bright, value);
    }

    const float y3 = y2 + panel::list_gap * fs;
    if (shows_compiled_list(model)) {
        if (model.step.recent_files.empty()) {
            // Wider than the card at every window size: on one line it would be cut off mid-word.
            list->AddText(ImGui::GetFont(), panel::hint_size * fs, ImVec2(x0, y3), palette::text_muted,
                          tr(TextId::first_build_hint), nullptr, w);
        } else {
            ui_text::draw(list, panel::list_heading_size * fs, ImVec2(x0, y3), palette::text_muted,
                          tr(TextId::just_compiled));
            const int rows =
                compiled_rows_shown(static_cast<int>(model.step.recent_files.size()), y3, layout.card_bottom, k);
            for (int r = 0; r < rows; ++r) {
                const float top = compiled_row_top(y3, r, k);
                const bool newest = r == 0;
                draw_diamond(list, ImVec2(x0 + panel::row_diamond_x * k, top + 0.5f * fs), panel::row_diamond_half * k,
                             newest ? palette::gold : palette::dark_gold);
                ui_text::draw(list, panel::row_text_size * fs, ImVec2(x0 + panel::row_text_x * k, top),
                          newest ? palette::text_bright : palette::text_muted,
                          model.step.recent_files[static_cast<std::size_t>(r)].c_str());
            }
        }
    }

    ImGui::SetCursorScreenPos(ImVec2(x0, y3 + panel::end_gap * fs));
    ImGui::Dummy(ImVec2(0, 0));
}
