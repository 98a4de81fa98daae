// The game files screen: a row per picker with its verdict, the folder search, and "Build the game".
#include <imgui.h>

#include <algorithm>
#include <string>

#include "setup/build_runner.hpp"
#include "setup/file_access.hpp"
#include "setup/screen_texts.hpp"
#include "setup/screens.hpp"
#include "setup/setup_state.hpp"
#include "ui/draw_kit.hpp"
#include "ui/palette.hpp"
#include "ui/text_draw.hpp"

namespace {

// In units of K unless marked fs (of the base text size 20 x K).
namespace files_layout {
constexpr float title_font = 1.45f * ui_text::base_font; // unscaled; the style applies K
constexpr float folder_button_width = 420.0f;
constexpr float folder_button_height = 1.9f; // fs
constexpr float rows_gap = 4.0f;
constexpr float bottom_block_lift = 92.0f; // above card_bottom, plus 1.6 fs
constexpr float bottom_block_lift_fs = 1.6f;
constexpr float bottom_text_font = 0.85f * ui_text::base_font;
constexpr float build_width = 300.0f;
constexpr float build_height = 52.0f;
constexpr float back_gap = 16.0f;
constexpr float back_width = 200.0f;
} // namespace files_layout

namespace row_layout {
constexpr float button_width = 150.0f;
constexpr float marker_x = 7.0f;
constexpr float marker_y = 0.55f; // fs below the row's top
constexpr float marker_half = 6.0f;
constexpr float marker_thickness = 2.0f; // pixels, not scaled
constexpr float text_x = 24.0f;
constexpr float path_font = 0.8f * ui_text::base_font;
constexpr float path_room = 40.0f; // kept free between the path and the button
constexpr float verdict_gap = 12.0f; // kept free between the verdict and the button
constexpr float button_height = 1.75f; // fs
constexpr float min_height = 2.0f;     // fs
constexpr float path_overlap = 6.0f;
constexpr float after_row = 6.0f;
} // namespace row_layout

constexpr const char* title = "Your game files";
constexpr const char* note = "Your own dump. The files stay where they are: nothing is copied or sent anywhere.";
constexpr const char* first_build_note =
    "The first build downloads its tools once (about 1 GB) and takes about 20-45 minutes.";
constexpr const char* not_chosen = "not chosen yet";
constexpr const char* searching_text = "Searching... %u packages read so far.";

void open_picker_of(SetupState& state, SDL_Window* window, PickerKind kind)
{
    open_picker(state.pickers, state.choices, state.places.setup_folder, window, kind);
}

// One row: marker, label and verdict, the path under them, the picker's button at the right.
void draw_file_row(SetupState& state, const FrameLayout& layout, SDL_Window* window, const PickerSpec& spec,
                   const FileRowStatus& status)
{
    using namespace row_layout;
    const float k = layout.scale;
    const float fs = ui_text::base_font * k;
    const float bw = button_width * k;
    const float y0 = ImGui::GetCursorScreenPos().y;
    const char* label = spec.row_label;
    const std::string& path = status.path;
    ImGui::PushID(label);

    const RowLook look = row_look(status.good, path.empty(), spec.optional_row);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 marker(layout.content_x + marker_x * k, y0 + marker_y * fs);
    if (look.filled_marker)
        draw_diamond(list, marker, marker_half * k, look.marker);
    else
        draw_diamond_outline(list, marker, marker_half * k, look.marker, marker_thickness);

    ImGui::SetCursorScreenPos(ImVec2(layout.content_x + text_x * k, y0));
    ui_text::coloured(palette::text_bright, label);
    ImGui::SameLine();
    // The verdict keeps to its line, left of the button.
    const float verdict_room =
        layout.content_x + layout.content_width - bw - verdict_gap * k - ImGui::GetCursorScreenPos().x;
    const std::string verdict = ui_text::within_lines("  " + status.text, std::max(verdict_room, 0.0f), 1);
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(look.verdict), "%s", verdict.c_str());

    ImGui::SetCursorScreenPos(ImVec2(layout.content_x + text_x * k, ImGui::GetCursorScreenPos().y));
    ImGui::PushFont(nullptr, path_font);
    if (!path.empty()) {
        const float room = layout.content_width - bw - path_room * k;
        const std::string shown = shorten_path(path, room, [](std::string_view text) {
            return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
        });
        ui_text::coloured(palette::text_muted, shown.c_str());
    } else if (!spec.optional_row) {
        ui_text::coloured(palette::text_muted, not_chosen);
    }
    ImGui::PopFont();
    const float path_end = ImGui::GetCursorScreenPos().y;

    ImGui::SetCursorScreenPos(ImVec2(layout.content_x + layout.content_width - bw, y0));
    if (draw_button(spec.button, ImVec2(bw, button_height * fs), false, true)) open_picker_of(state, window, spec.kind);

    ImGui::SetCursorScreenPos(
        ImVec2(layout.content_x, std::max(y0 + min_height * fs, path_end - path_overlap * k) + after_row * k));
    ImGui::PopID();
}

} // namespace

void draw_files_screen(SetupState& state, const FrameLayout& layout, SDL_Window* window)
{
    using namespace files_layout;
    const float k = layout.scale;
    const float fs = ui_text::base_font * k;
    if (state.pickers.browser.open) {
        const BrowserOutcome outcome = draw_file_browser(state.pickers.browser, k);
        if (outcome.finished) finish_browser_pick(state.pickers, outcome.chosen);
        return;
    }
    evaluate_choices(state.evaluation, state.choices);

    ImGui::PushFont(nullptr, title_font);
    ui_text::coloured(palette::light_gold, title);
    ImGui::PopFont();
    ui_text::coloured(palette::text_muted, note);
    const PickerSpec& search = picker_spec(PickerKind::AllFilesFolderPicker);
    if (draw_button(search.button,
                    ImVec2(std::min(folder_button_width * k, layout.content_width), folder_button_height * fs), false,
                    true))
        open_picker_of(state, window, search.kind);
    ImGui::Dummy(ImVec2(0.0f, rows_gap * k));

    const ChoiceEvaluation& evaluation = state.evaluation;
    const FileRows rows = file_rows(state.choices, evaluation);
    for (const PickerSpec& spec : picker_specs)
        if (spec.row != nullptr) draw_file_row(state, layout, window, spec, rows.*spec.row);

    // The rest sits at the bottom of the card unless the rows reach further down.
    const float bottom = layout.card_bottom - bottom_block_lift * k - bottom_block_lift_fs * fs;
    ImGui::SetCursorScreenPos(ImVec2(layout.content_x, std::max(ImGui::GetCursorScreenPos().y, bottom)));
    const bool searching = search_running(state.search);
    const bool ready = choices_ready(evaluation) && !searching; // the search may change them yet
    ImGui::PushFont(nullptr, bottom_text_font);
    if (searching)
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(palette::light_gold), searching_text,
                           static_cast<unsigned>(state.search.packages_read.load()));
    else if (ready)
        ui_text::coloured(palette::text_muted, first_build_note);
    else
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(palette::light_gold), "Still needed: %s.",
                           still_needed(evaluation, rows).c_str());
    ImGui::PopFont();

    if (ready) focus_next_if(state.focus_primary); // until the choices are ready, the request waits
    if (draw_button("Build the game", ImVec2(std::min(build_width * k, layout.content_width / 2), build_height * k),
                    true, ready))
        start_build(state);
    if (anything_at(state.places.game_exe)) {
        ImGui::SameLine(0.0f, back_gap * k);
        if (draw_button("Back to Play", ImVec2(back_width * k, build_height * k), false, true))
            state.screen = SetupScreen::Ready;
    }
    draw_notice(state.notice);
}
