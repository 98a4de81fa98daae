// The game files screen: a row per picker with its verdict, the folder search, and "Build the game".
#include <SDL3/SDL_timer.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/texts.hpp"
#include "setup/build_flow.hpp"
#include "setup/check_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/join_flow.hpp"
#include "setup/game_files/file_access.hpp"
#include "setup/screen_texts.hpp"
#include "setup/screens.hpp"
#include "setup/setup_state.hpp"
#include "ui/draw_kit.hpp"
#include "ui/palette.hpp"
#include "ui/text_draw.hpp"
#include "ui/text_fit.hpp"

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
constexpr float build_height = 52.0f; // the bottom row's buttons; their widths are files_buttons'
constexpr float check_bar_height = 3.0f;
constexpr float check_bar_lift = 7.0f; // above the button row's top
constexpr int note_lines = 2;                        // each note wraps to at most this many lines
constexpr float note_font = 0.8f * ui_text::base_font;
constexpr float note_spacing = 3.0f;
constexpr float tooltip_padding_x = 10.0f; // the "+N more" tooltip's, around its notes
constexpr float tooltip_padding_y = 7.0f;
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
constexpr int verdict_lines = 4; // a verdict shows whole: an instruction at its end must not be cut
constexpr float button_height = 1.75f; // fs
constexpr float min_height = 2.0f;     // fs
constexpr float path_overlap = 6.0f;
constexpr float after_row = 6.0f;
} // namespace row_layout

constexpr int bottom_lines = 2;

// "Checking the files... 1.2 GB of 2.9 GB, 1500 MB/s"
std::string checking_text(const FilesCheck& check, double now)
{
    if (files_check_stopping(check)) return tr(TextId::stopping_check);
    const std::string rate = decimal_text(files_check_rate(check, now) / 1e6, 0);
    const std::optional<uint64_t> total = files_check_bytes_total(check);
    if (!total) return tr_format(TextId::checking_files_sizing, {size_text(files_check_bytes_done(check)), rate});
    return tr_format(TextId::checking_files, {size_text(files_check_bytes_done(check)), size_text(*total), rate});
}

// "Joining the parts... 4.0 GB of 14.0 GB, 1500 MB/s"
std::string joining_text(const PartJoin& join, double now)
{
    if (part_join_stopping(join)) return tr(TextId::stopping_join);
    const std::string rate = decimal_text(part_join_rate(join, now) / 1e6, 0);
    const uint64_t total = part_join_bytes_total(join);
    if (total == 0) return tr_format(TextId::joining_parts_sizing, {size_text(part_join_bytes_done(join)), rate});
    return tr_format(TextId::joining_parts, {size_text(part_join_bytes_done(join)), size_text(total), rate});
}

// The thin bar of a background task in the gap under the bottom line.
void draw_task_bar(const FrameLayout& layout, float fraction)
{
    using namespace files_layout;
    const float k = layout.scale;
    const float y = ImGui::GetCursorScreenPos().y - check_bar_lift * k;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(ImVec2(layout.content_x, y),
                        ImVec2(layout.content_x + layout.content_width, y + check_bar_height * k), palette::bar_track);
    list->AddRectFilled(ImVec2(layout.content_x, y),
                        ImVec2(layout.content_x + layout.content_width * fraction, y + check_bar_height * k),
                        palette::gold);
}

void open_picker_of(SetupState& state, SDL_Window* window, PickerKind kind)
{
    open_picker(state.pickers, state.choices, state.places.setup_folder, window, kind);
}

// One row: marker, label and verdict, the path under them, the picker's button at the right.
void draw_file_row(SetupState& state, const FrameLayout& layout, SDL_Window* window, const ChoiceSpec& spec,
                   const FileRowStatus& status, float after)
{
    using namespace row_layout;
    const float k = layout.scale;
    const float fs = ui_text::base_font * k;
    const float bw = button_width * k;
    const float y0 = ImGui::GetCursorScreenPos().y;
    const char* label = tr(spec.row_label);
    const std::string& path = status.path;
    ImGui::PushID(label);

    // A row without a verdict yet (its look has not answered) is drawn as one that waits for its choice.
    const RowLook look = row_look(status.good, status.warning, path.empty() || status.pending, spec.optional);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 marker(layout.content_x + marker_x * k, y0 + marker_y * fs);
    if (look.filled_marker)
        draw_diamond(list, marker, marker_half * k, look.marker);
    else
        draw_diamond_outline(list, marker, marker_half * k, look.marker, marker_thickness);

    ImGui::SetCursorScreenPos(ImVec2(layout.content_x + text_x * k, y0));
    ui_text::coloured(palette::text_bright, label);
    ImGui::SameLine();
    // The verdict keeps to its column left of the button, on two lines at most.
    const float verdict_x = ImGui::GetCursorScreenPos().x;
    const float verdict_room = layout.content_x + layout.content_width - bw - verdict_gap * k - verdict_x;
    const std::string whole = "  " + status.text;
    const std::string verdict = ui_text::within_lines(whole, std::max(verdict_room, 0.0f), verdict_lines);
    if (verdict != whole) note_cut_text(status.text, ui_text::wrapped_size(whole, verdict_room).y, verdict_room);
    ImGui::PushTextWrapPos(verdict_x + std::max(verdict_room, 0.0f) - ImGui::GetWindowPos().x);
    ui_text::coloured(look.verdict, verdict.c_str());
    ImGui::PopTextWrapPos();

    ImGui::SetCursorScreenPos(ImVec2(layout.content_x + text_x * k, ImGui::GetCursorScreenPos().y));
    ImGui::PushFont(nullptr, path_font);
    if (!path.empty()) {
        const float room = layout.content_width - bw - path_room * k;
        const std::string shown = shorten_path(path, room, [](std::string_view text) {
            return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
        });
        ui_text::coloured(palette::text_muted, shown.c_str());
    } else if (!spec.optional) {
        ui_text::coloured(palette::text_muted, tr(TextId::not_chosen));
    }
    ImGui::PopFont();
    const float path_end = ImGui::GetCursorScreenPos().y;

    ImGui::SetCursorScreenPos(ImVec2(layout.content_x + layout.content_width - bw, y0));
    if (draw_button(tr(picker_spec(spec.picker).button), ImVec2(bw, button_height * fs), false, true))
        open_picker_of(state, window, spec.picker);

    ImGui::SetCursorScreenPos(
        ImVec2(layout.content_x, std::max(y0 + min_height * fs, path_end - path_overlap * k) + after));
    ImGui::PopID();
}

// A note as it is drawn: kept to its lines, and the height that takes with the spacing after it.
struct ShownNote {
    std::string text;
    float height;
};

// The notes in the notes' font (pushed by the caller), each whole on up to two lines; one cut shorter is noted.
std::vector<ShownNote> shown_notes(const std::vector<std::string>& notes, float wrap, float spacing)
{
    using namespace files_layout;
    std::vector<ShownNote> shown;
    for (const std::string& note : notes) {
        std::string text = ui_text::within_lines(note, wrap, note_lines);
        if (text != note) note_cut_text(note, ui_text::wrapped_size(note, wrap).y, wrap);
        const float height = ui_text::wrapped_size(text, wrap).y + spacing;
        shown.push_back({std::move(text), height});
    }
    return shown;
}

// The notes in amber from the cursor down, as long as they end above limit; the rest behind a "+N more" line that
// shows them when pointed at or focused. Assumes the notes' font and spacing are pushed.
void draw_notes(const std::vector<std::string>& notes, const std::vector<ShownNote>& shown, const FrameLayout& layout,
                float limit, float line)
{
    using namespace files_layout;
    const float wrap = layout.content_width;
    ImGui::PushTextWrapPos(layout.content_x + wrap - ImGui::GetWindowPos().x);
    float rest_height = 0.0f; // of the notes from i on
    for (const ShownNote& note : shown) rest_height += note.height;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const float y = ImGui::GetCursorScreenPos().y;
        rest_height -= shown[i].height;
        // A note fits when it ends above limit and, unless all after it fit too, leaves a line for "+N more".
        const float after_it = y + shown[i].height;
        if (after_it + rest_height <= limit || after_it + line <= limit) {
            ImGui::SetCursorScreenPos(ImVec2(layout.content_x, y));
            ui_text::coloured(palette::warning_amber, shown[i].text.c_str());
            continue;
        }
        // No room for this one and a line after it: the rest waits behind one line.
        const std::string more_text =
            tr_format(TextId::more_notes, {count_text(static_cast<int64_t>(notes.size() - i))});
        const char* more = more_text.c_str();
        ImGui::SetCursorScreenPos(ImVec2(layout.content_x, y));
        ImGui::PushStyleColor(ImGuiCol_Text, palette::warning_amber);
        ImGui::Selectable(more, false, 0, ImVec2(ImGui::CalcTextSize(more).x, 0.0f));
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered() || ImGui::IsItemFocused()) {
            // The style pads no window (the main one fills the screen); a tooltip needs room around its text.
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                                ImVec2(tooltip_padding_x * layout.scale, tooltip_padding_y * layout.scale));
            ImGui::BeginTooltip();
            ImGui::PopStyleVar();
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
            for (std::size_t rest = i; rest < notes.size(); ++rest)
                ui_text::coloured(ImGui::GetColorU32(ImGuiCol_Text), notes[rest].c_str());
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
        break;
    }
    ImGui::PopTextWrapPos();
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
    const ChoiceEvaluation& evaluation = state.evaluation;
    // Notes on the place and the keys, each once; they take the line under the title, which the screen can spare.
    std::vector<std::string> notes = place_note_texts(state.place);
    if (evaluation.missing_master_key >= 0) notes.push_back(old_keys_text(evaluation));

    ImGui::PushFont(nullptr, title_font);
    ui_text::coloured(palette::light_gold, tr(TextId::files_title));
    ImGui::PopFont();
    // When the card cannot hold everything, the screen gives way in this order: the reassurance line under the title
    // (as notes take its place too), then the line above the buttons while it only repeats what the rows say, then the
    // notes that do not fit, behind "+N more". The verdicts, the buttons and the notice always stay.
    const char* reassurance = tr(TextId::files_note);
    const float reassurance_height =
        ui_text::wrapped_size(reassurance, layout.content_width).y + ImGui::GetStyle().ItemSpacing.y;
    const bool reassured = notes.empty() && !state.view.files_crowded;
    if (reassured) ui_text::coloured(palette::text_muted, reassurance);
    // Tight rows save the gaps between them, the last thing to give way.
    const float rows_gap_now = state.view.files_tight ? 0.0f : rows_gap * k;
    const float after_row_now = state.view.files_tight ? 0.0f : row_layout::after_row * k;
    const float tightened = rows_gap * k + static_cast<float>(std::size(choice_specs)) * row_layout::after_row * k -
                            (rows_gap_now + static_cast<float>(std::size(choice_specs)) * after_row_now);
    const PickerSpec& search = picker_spec(PickerKind::AllFilesFolderPicker);
    if (draw_button(tr(search.button),
                    ImVec2(std::min(folder_button_width * k, layout.content_width), folder_button_height * fs), false,
                    true))
        open_picker_of(state, window, search.kind);
    ImGui::Dummy(ImVec2(0.0f, rows_gap_now));

    const FileRows rows = shown_rows(state, static_cast<double>(SDL_GetTicks()) / 1000.0); // setup_update's clock
    for (const ChoiceSpec& spec : choice_specs)
        draw_file_row(state, layout, window, spec, rows.*spec.row, after_row_now);
    const float rows_end = ImGui::GetCursorScreenPos().y;

    // The line above the build button: the search, the check, what is still needed, what a check found, or what the
    // first build takes.
    const bool searching = search_running(state.search);
    const FilesCheck& check = state.checks.run;
    const bool checking = files_check_running(check);
    const bool joining_now = joining(state);
    const bool joinable = joining_now || package_to_join(state.choices, evaluation, rows).has_value();
    const bool ready = rows_ready(rows) && !searching; // the search may change them yet
    const double time = ImGui::GetTime();
    std::string bottom_text = tr(TextId::files_first_build);
    ImU32 bottom_colour = palette::text_muted;
    bool bottom_repeats = true; // says nothing the rows do not: it may give way
    if (searching) {
        bottom_repeats = false;
        bottom_text = tr_count(TextId::searching, static_cast<int64_t>(search_packages_read(state.search)));
        bottom_colour = palette::light_gold;
    } else if (checking) {
        bottom_repeats = false;
        bottom_text = checking_text(check, time);
        bottom_colour = palette::light_gold;
    } else if (joining_now) {
        bottom_repeats = false;
        bottom_text = joining_text(state.joins.run, time);
        bottom_colour = palette::light_gold;
    } else if (!ready) {
        // A split package to join is not missing: when it is all that holds the build, the line says what comes first.
        // Rows still being looked at are not missing either: while only they hold it, the usual line stays.
        if (joinable || !still_needed(rows).empty()) {
            bottom_text = joinable && still_needed(rows).empty() ? tr(TextId::join_first) : still_needed_line(rows);
            bottom_colour = palette::light_gold;
        }
    } else if (state.checks.known) {
        bottom_repeats = false;
        bottom_text = files_check_text(*state.checks.known);
        bottom_colour = state.checks.known->outcome == CheckOutcome::Match ? palette::good_green : palette::error_red;
    }
    // The notice goes under the buttons: its lines are kept free at the card's bottom.
    const float notice_height =
        (state.notice.text.empty()
             ? 0.0f
             : ImGui::GetStyle().ItemSpacing.y + ui_text::wrapped_size(state.notice.text, layout.content_width).y) +
        (build_holders_offered(state) ? ImGui::GetStyle().ItemSpacing.y + build_height * k : 0.0f);
    ImGui::PushFont(nullptr, note_font);
    const std::vector<ShownNote> shown = shown_notes(notes, layout.content_width, note_spacing * k);
    ImGui::PopFont();
    float notes_height = 0.0f; // all of them, each whole
    for (const ShownNote& note : shown) notes_height += note.height;
    ImGui::PushFont(nullptr, bottom_text_font);
    const std::string bottom_full = ui_text::within_lines(bottom_text, layout.content_width, bottom_lines);
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float bottom_height = ui_text::wrapped_size(bottom_full, layout.content_width).y +
                                ImGui::GetStyle().ItemSpacing.y;
    // Where the bottom line must start for the buttons and the notice to end above the card's bottom.
    const float buttons_top_limit = layout.content_bottom - build_height * k - notice_height;
    // Judged for the next frame as if nothing had given way, so that what gives way stays given way.
    const float rows_end_roomy = rows_end - (reassured ? reassurance_height : 0.0f) + tightened;
    const float more_line = notes.empty() ? 0.0f : line; // at least "+N more" of the notes
    state.view.files_crowded = rows_end_roomy + reassurance_height + notes_height + bottom_height > buttons_top_limit;
    state.view.files_tight = rows_end_roomy + more_line > buttons_top_limit;
    const bool bottom_shown = !bottom_repeats || rows_end + notes_height + bottom_height <= buttons_top_limit;
    bottom_text = bottom_shown ? bottom_full : std::string();
    const float extra_height = bottom_shown ? bottom_height - line : -line;
    // The block of that line and the build button sits at the bottom of the card unless the rows reach further; notes
    // may push it down to lowest_block, and what of them does not fit is behind "+N more".
    const float usual_block =
        layout.card_bottom - bottom_block_lift * k - bottom_block_lift_fs * fs - extra_height - notice_height;
    const float lowest_block = buttons_top_limit - line - extra_height;
    ImGui::PushFont(nullptr, note_font);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, note_spacing * k));
    draw_notes(notes, shown, layout, lowest_block, ImGui::GetTextLineHeightWithSpacing());
    ImGui::PopStyleVar();
    ImGui::PopFont();
    const float block = std::max(ImGui::GetCursorScreenPos().y, usual_block);

    ImGui::SetCursorScreenPos(ImVec2(layout.content_x, block));
    if (bottom_shown) {
        ImGui::PushTextWrapPos(layout.content_x + layout.content_width - ImGui::GetWindowPos().x);
        ui_text::coloured(bottom_colour, bottom_text.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::PopFont();
    if (checking) draw_task_bar(layout, files_check_fraction(check)); // a thin bar in the gap under the line
    if (joining_now) draw_task_bar(layout, part_join_fraction(state.joins.run));

    // A stop asked for shows on its button, which stays off until the worker's end is seen.
    const bool check_stopping = files_check_stopping(check);
    const bool join_stopping = part_join_stopping(state.joins.run);
    const bool can_build = ready && !state.place.setup_folder_gone && !state.place.cannot_write &&
                           !checking && !build_start_waiting(state); // a check reads the same files
    // A split package chosen: the build button joins its parts first (and stops the join while it runs).
    const bool can_join = joinable && !searching && !checking && !join_stopping && !join_start_waiting(state);
    // "Check the files" at the right end of the build button's row (drawn first, so the cursor is set only before
    // an item); while it runs, the same place stops it.
    const bool back_shown = anything_at(state.places.game_exe);
    const char* build_label = tr(join_stopping                ? TextId::stopping_join
                                 : joining_now                ? TextId::stop_joining
                                 : join_start_waiting(state)  ? TextId::build_looking
                                 : joinable                   ? TextId::join_parts
                                 : build_start_waiting(state) ? TextId::build_looking
                                                              : TextId::build_the_game);
    const char* check_label = tr(check_stopping               ? TextId::stopping_check
                                 : checking                   ? TextId::stop_checking
                                 : check_start_waiting(state) ? TextId::build_looking
                                                              : TextId::check_files);
    const float padding = 2 * ImGui::GetStyle().FramePadding.x;
    const FilesButtonRow buttons =
        files_button_row(layout.content_width, k, back_shown, ImGui::CalcTextSize(build_label).x + padding,
                         ImGui::CalcTextSize(check_label).x + padding);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(layout.content_x + buttons.check_x, row.y));
    const bool can_check = !searching && !joining_now && !state.choices.base.empty() && !check_start_waiting(state);
    const bool settled = screen_settled(state.view, time);
    if (draw_button(check_label, ImVec2(buttons.check_width, build_height * k), false,
                    (checking && !check_stopping) || can_check) &&
        settled && activation_counts(state.view.check_button_since, time)) {
        if (checking)
            cancel_content_check(state);
        else
            start_content_check(state, time);
        state.view.check_button_since = time;
    }
    ImGui::SetCursorScreenPos(row);
    if (joinable) {
        if (draw_button(build_label, ImVec2(buttons.build_width, build_height * k), true, can_join) && settled &&
            activation_counts(state.view.join_button_since, time)) {
            if (joining_now)
                cancel_joining(state);
            else
                start_part_join(state, time);
            state.view.join_button_since = time;
        }
    } else {
        if (can_build) focus_next_if(state.view.focus_primary); // until a build can start, the request waits
        if (draw_button(build_label, ImVec2(buttons.build_width, build_height * k), true, can_build) && settled)
            ask_build_start(state);
    }
    if (back_shown) {
        ImGui::SetCursorScreenPos(ImVec2(layout.content_x + buttons.back_x, row.y));
        if (draw_button(tr(TextId::back_to_play), ImVec2(files_buttons::back_width * k, build_height * k), false, true))
            state.view.screen = SetupScreen::Ready;
    }
    draw_notice(state.notice);
    if (build_holders_offered(state) && // the processes of an earlier build, named in the notice
        draw_button(tr(TextId::button_end_it),
                    ImVec2(ImGui::CalcTextSize(tr(TextId::button_end_it)).x + padding, build_height * k), false, true))
        end_earlier_build(state);
}
