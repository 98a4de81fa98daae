// The in-app file browser as drawn inside the main card: title, folder, quick places, actions and the entries.
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "text/texts.hpp"
#include "setup/pickers/file_browser.hpp"
#include "ui/draw_kit.hpp"
#include "ui/palette.hpp"
#include "ui/text_draw.hpp"

namespace {

// In units of K.
namespace browser_layout {
constexpr float place_height = 40.0f;
constexpr float place_min_width = 110.0f;
constexpr float place_padding = 28.0f;
constexpr float action_height = 44.0f;
constexpr float action_gap = 12.0f;
constexpr float up_width = 120.0f;
constexpr float choose_width = 230.0f;
constexpr float cancel_width = 130.0f;
constexpr float list_gap = 10.0f;
constexpr float list_bottom_room = 8.0f;
constexpr float title_font = 1.3f * ui_text::base_font; // unscaled
} // namespace browser_layout

bool chooses_folders(PickerKind kind)
{
    return picker_spec(kind).takes == PickerTakes::Folders;
}

// The quick places as a flow of small buttons; the place clicked, if any.
std::optional<std::string> draw_places(const FileBrowser& browser, float k, float width)
{
    using namespace browser_layout;
    std::optional<std::string> chosen;
    const ImGuiStyle& style = ImGui::GetStyle();
    float line_used = 0.0f;
    for (std::size_t i = 0; i < browser.places.size(); ++i) {
        const BrowserPlace& place = browser.places[i];
        // At k 1 a label 60 wide needs 88 with its padding and gets the minimum, 110; one 100 wide
        // gets 128.
        const float w = std::max(place_min_width * k, ImGui::CalcTextSize(place.label.c_str()).x + place_padding * k);
        // line_used is the width taken on the current line. With 300 to fill, spacing 8 and
        // buttons of 110, the second ends at 228 and stays; the third would end at 346, so it
        // starts a new line. The first button never asks for SameLine, which would put it beside
        // the folder's name.
        if (i > 0 && line_used + style.ItemSpacing.x + w <= width) {
            ImGui::SameLine();
            line_used += style.ItemSpacing.x;
        } else {
            line_used = 0.0f;
        }
        line_used += w;
        // Two media may share a label, from which ImGui makes a button's id; the index keeps the
        // ids apart.
        ImGui::PushID(static_cast<int>(i));
        if (draw_button(place.label.c_str(), ImVec2(w, place_height * k), false, true)) chosen = place.path;
        ImGui::PopID();
    }
    return chosen;
}

} // namespace

// Buttons, entries and keys only note what was asked for; the end of the function acts on one
// request. An unfinished outcome means the browser is to be drawn again next frame, perhaps in
// another folder. browser.open is left as it is, also when the outcome is finished.
BrowserOutcome draw_file_browser(FileBrowser& browser, float scale)
{
    using namespace browser_layout;
    const float k = scale;
    const float width = ImGui::GetContentRegionAvail().x;

    // A null font keeps the current one and changes only its size, which ImGui scales itself, so k
    // is not applied here.
    ImGui::PushFont(nullptr, title_font);
    ui_text::coloured(palette::light_gold, tr(picker_spec(browser.kind).browser_title));
    ImGui::PopFont();
    ui_text::coloured(palette::text_muted, browser.folder.c_str());

    // What was asked for is done after the drawing, which still walks the old list.
    std::optional<std::string> go_to = draw_places(browser, k, width);
    bool go_up = false;
    bool cancel = false;
    std::optional<std::string> choose;

    ImGui::Dummy(ImVec2(0.0f, action_gap * k * 0.5f));
    const bool nothing_listed = browser.entries.empty();
    // An empty folder has no first entry to take the focus, so the Up button gets it.
    bool focus = browser.focus_first && nothing_listed;
    focus_next_if(focus);
    go_up = draw_button(tr(TextId::button_up), ImVec2(up_width * k, action_height * k), false, true);
    // Folder pickers choose the folder being shown, as a click on a listed folder enters it; the
    // other pickers choose from the list.
    if (chooses_folders(browser.kind)) {
        ImGui::SameLine(0.0f, action_gap * k);
        if (draw_button(tr(TextId::button_choose_this_folder), ImVec2(choose_width * k, action_height * k), true, true))
            choose = browser.folder;
    }
    ImGui::SameLine(0.0f, action_gap * k);
    cancel = draw_button(tr(TextId::button_cancel), ImVec2(cancel_width * k, action_height * k), false, true);

    if (!browser.problem.empty()) ui_text::coloured(palette::error_red, browser.problem.c_str());
    if (browser.more) {
        const std::string bounded =
            tr_format(TextId::browser_limited, {count_text(static_cast<int64_t>(browser_entry_limit))});
        ui_text::coloured(palette::text_muted, bounded.c_str());
    }
    if (nothing_listed && browser.problem.empty())
        ui_text::coloured(palette::text_muted,
                          tr(chooses_folders(browser.kind) ? TextId::browser_no_folders : TextId::browser_nothing));

    ImGui::Dummy(ImVec2(0.0f, list_gap * k));
    // At k 1.5 with 500 left the list gets 488; however little is left, it keeps the height of one
    // action button, here 66.
    const float list_height = std::max(ImGui::GetContentRegionAvail().y - list_bottom_room * k, action_height * k);
    // The flattened flag lets keyboard and gamepad focus move between the buttons above and the
    // entries as if they were in one window.
    if (ImGui::BeginChild("entries", ImVec2(width, list_height), ImGuiChildFlags_NavFlattened)) {
        if (browser.focus_first) ImGui::SetScrollY(0.0f); // a new folder starts at its top
        // Only the rows in view are laid out: a folder may hold thousands of entries.
        ImGuiListClipper clipper;
        // The clipper works out positions from one row height, so each entry has to stay a single
        // row of the same height.
        clipper.Begin(static_cast<int>(browser.entries.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const BrowserEntry& entry = browser.entries[static_cast<std::size_t>(i)];
                ImGui::PushID(i);
                if (i == 0) focus_next_if(browser.focus_first);
                ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(
                                                         entry.folder ? palette::light_gold : palette::text_bright));
                const std::string label = entry.folder ? entry.name + "/" : entry.name;
                if (ImGui::Selectable(label.c_str())) {
                    if (entry.folder)
                        go_to = entry.path;
                    else
                        choose = entry.path;
                }
                ImGui::PopStyleColor();
                ImGui::PopID();
            }
        }
    }
    // ImGui wants EndChild even when BeginChild returned false, so it stays outside the if.
    ImGui::EndChild();
    // With nothing listed the request was spent on the Up button and ends here.
    browser.focus_first = browser.focus_first && !nothing_listed;

    // B (or Backspace) goes up, and at the top cancels; Escape cancels.
    if (ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false) || ImGui::IsKeyPressed(ImGuiKey_Backspace, false))
        go_up = true;
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) cancel = true;

    // One request wins when several come in a frame: a choice, then cancel, then entering a
    // folder, then going up. Going up where there is no parent finishes as a cancel, for the Up
    // button as for the keys.
    if (choose) return {true, std::move(choose)};
    if (cancel) return {true, std::nullopt};
    if (go_to) {
        // go_to holds its own copy of the path, since browse_to replaces the entries it was taken
        // from.
        browse_to(browser, *go_to);
    } else if (go_up && !browse_up(browser)) {
        return {true, std::nullopt};
    }
    return {};
}
