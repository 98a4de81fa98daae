/*
 * Lays out and draws the window that surrounds every screen's content: backdrop, header, divider,
 * the rail of build steps, the main card and the footer. begin_window_frame works out all
 * positions from the viewport's work area and the scale, draws everything but the footer, and
 * returns with the main card's child window open. The caller places its content there, then calls
 * end_main_content and end_window_frame in that order. The FrameLayout handed back carries the
 * geometry, so content and footer need not compute it again.
 */
#include "ui/window_frame.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "text/texts.hpp"
#include "ui/draw_kit.hpp"
#include "ui/panel_logic.hpp"
#include "ui/palette.hpp"
#include "ui/text_draw.hpp"
#include "ui/text_fit.hpp"

namespace {

using ui_text::base_font;

// Window frame, in units of K unless marked "fs" (text sizes and text-relative offsets) or "of S" (window size).
namespace frame {
constexpr float margin = 28.0f;                 // left and right edge of header, cards and footer
constexpr float background_emblem_x = 0.86f;    // of S.x
constexpr float background_emblem_y = 0.66f;    // of S.y
constexpr float background_emblem_size = 0.62f; // of S.y
constexpr float background_emblem_alpha = 0.07f;
constexpr ImGuiWindowFlags window_flags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
// The sum pins the flags' numeric value: the build stops if an edit or a library update changes
// it.
static_assert(window_flags == 0x212F);

constexpr ImVec2 header_emblem(62.0f, 58.0f);
constexpr float header_emblem_size = 64.0f;
constexpr ImVec2 title(112.0f, 22.0f);
constexpr float title_size = 1.75f; // fs
constexpr float subtitle_x = 114.0f;
constexpr float subtitle_drop = 1.95f; // fs below the title's top
constexpr float subtitle_size = 0.95f; // fs
constexpr float header_note_top = 30.0f;

constexpr float divider_y = 112.0f;
constexpr float divider_gap = 14.0f; // each side of the middle
constexpr float divider_thickness = 1.5f;
constexpr float divider_diamond_half = 6.0f;
// The side diamonds reach 8.4 + 2.5 = 10.9 units from the middle, within the 14 that divider_gap
// keeps free of the line.
constexpr float divider_side_offset = 8.4f;
constexpr float divider_side_half = 2.5f;

constexpr float card_top = 134.0f;
constexpr float card_bottom_margin = 64.0f; // from the window's bottom
// The rail takes the larger of this share and rail_min_width. At K = 1 the minimum rules up to a
// window about 866 px wide; at 1280 px the share gives 384 px.
constexpr float rail_share = 0.3f;          // of S.x
constexpr float rail_min_width = 260.0f;
constexpr float card_gap = 22.0f;

constexpr float rail_text_x = 22.0f;
constexpr float steps_heading_top = 16.0f;
constexpr float steps_heading_size = 0.85f; // fs
constexpr float waiting_top = 58.0f;
constexpr float marker_x = 32.0f;
// Equal to marker_half, so a connector keeps the same distance from a step's centre as the full
// marker's half size.
constexpr float connector_gap = 9.0f;
constexpr float connector_thickness = 2.0f;
constexpr float marker_half = 9.0f;
constexpr float pending_half = 8.0f;
constexpr float pending_thickness = 1.5f;
constexpr float current_thickness = 2.0f;
constexpr float current_inner_half = 5.0f;
constexpr float label_x = 24.0f; // right of the marker centre

constexpr float content_inset = 30.0f; // left and right inside the main card
constexpr float content_top = 26.0f;
// Taken off the card's height for the child window: 26 units are content_top, the other 14 stay
// free below the content. Change it together with content_top.
constexpr float child_height_trim = 40.0f;
// Without a background of its own the child lets the card's fill show through.
constexpr ImGuiWindowFlags child_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground;
static_assert(child_flags == 0x88);

constexpr float footer_gap = 22.0f;  // below card_bottom
constexpr float footer_size = 0.85f; // fs
} // namespace frame


// Pending leaves the switch for the final return. There is no default label, so a compiler can
// warn when a new status is not handled.
ImU32 step_label_colour(StepStatus status)
{
    switch (status) {
    case StepStatus::FailedHere:
        return palette::error_red;
    case StepStatus::Current:
        return palette::light_gold;
    case StepStatus::Done:
        return palette::text_bright;
    case StepStatus::Pending:
        break;
    }
    return palette::text_muted;
}

// Only the current step uses the time: its outline's half size is computed from it each frame,
// while the inner diamond keeps a fixed size.
void draw_step_marker(ImDrawList* list, ImVec2 centre, StepStatus status, float k, double time)
{
    switch (status) {
    case StepStatus::FailedHere:
        draw_diamond(list, centre, frame::marker_half * k, palette::error_red);
        break;
    case StepStatus::Done:
        draw_diamond(list, centre, frame::marker_half * k, palette::gold);
        break;
    case StepStatus::Pending:
        draw_diamond_outline(list, centre, frame::pending_half * k, palette::text_dim, frame::pending_thickness * k);
        break;
    case StepStatus::Current:
        draw_diamond_outline(list, centre, current_marker_half(time) * k, palette::light_gold,
                             frame::current_thickness * k);
        draw_diamond(list, centre, frame::current_inner_half * k, palette::gold);
        break;
    }
}

// Draws into the given list at absolute positions and never moves the layout cursor. Without
// show_steps only the waiting text appears, and the model is not read.
void draw_steps_rail(ImDrawList* list, const ProgressModel& model, float left, float right, float card_top,
                     float card_bottom, float k, bool show_steps)
{
    const float fs = base_font * k;
    const float text_x = left + frame::rail_text_x * k;
    if (!show_steps) {
        ui_text::draw(list, fs, ImVec2(text_x, card_top + frame::waiting_top * k), palette::text_muted, tr(TextId::frame_waiting));
        return;
    }
    ui_text::draw(list, frame::steps_heading_size * fs, ImVec2(text_x, card_top + frame::steps_heading_top * k),
              palette::gold, tr(TextId::rail_heading));

    // Steps are counted as int from here on, so the size is capped before the cast, which could
    // otherwise turn negative.
    const int n = static_cast<int>(std::min<std::size_t>(model.steps.size(), INT32_MAX));
    if (n == 0) return;
    // When not all steps are shown, the window says which run of them is (first, shown) and how
    // many are left out on each side.
    const RailWindow window = rail_window(n, model.current_step, card_top, card_bottom, k);
    const float pitch = window.pitch;
    const float cx = left + frame::marker_x * k;
    const double time = ImGui::GetTime();
    // In a windowed rail slot 0 belongs to the note on earlier steps. With first = 3 and shown =
    // 5, steps 3 to 7 take slots 1 to 5 and the note on later steps takes slot 6.
    const int slot_of_first = window.windowed ? 1 : 0;
    const auto hidden_note = [&](int slot, const std::string& text) {
        const float yc = step_centre_y(card_top, slot, pitch, k);
        ui_text::draw(list, fs, ImVec2(cx + frame::label_x * k, yc - 0.5f * fs), palette::text_muted, text.c_str());
    };
    if (window.hidden_before > 0)
        hidden_note(0, tr_count(TextId::rail_earlier, window.hidden_before));
    if (window.hidden_after > 0)
        hidden_note(slot_of_first + window.shown, tr_count(TextId::rail_more, window.hidden_after));
    const int n_end = window.first + window.shown;
    for (int i = window.first; i < n_end; ++i) {
        const float yc = step_centre_y(card_top, i - window.first + slot_of_first, pitch, k);
        const StepStatus status = step_status(i, model.current_step, model.state);
        // The last step shown gets no connector, even when more steps are hidden after it.
        if (i + 1 < n_end) {
            // A done step's connector is gold; the failed step cannot be done, so the status decides alone.
            const ImU32 colour = status == StepStatus::Done ? palette::dark_gold : palette::text_dim;
            list->AddLine(ImVec2(cx, yc + frame::connector_gap * k), ImVec2(cx, yc + pitch - frame::connector_gap * k),
                          colour, frame::connector_thickness * k);
        }
        draw_step_marker(list, ImVec2(cx, yc), status, k, time);
        // A label a little longer than the card is wide is drawn smaller; a much longer one (a script's) ends in "...".
        const std::string& label = model.steps[static_cast<std::size_t>(i)].label;
        const float label_left = cx + frame::label_x * k;
        // The right side keeps the same inset as the heading has on the left. At K = 1 and a rail
        // from 28 to 412, the label starts at 84 and has 306 px.
        const float room = right - frame::rail_text_x * k - label_left;
        const float natural = ui_text::width(fs, label.c_str());
        // With 306 px of room, a 340 px label gets share 0.9 and is drawn at 18 px instead of 20.
        // A 400 px one would need 0.765, below the floor of 0.85, so the share is 0 and the label
        // is noted as cut.
        const float share = fitting_share(label, natural, room);
        const float size = share > 0.0f ? fs * share : fs;
        // Share 0 means full size with a shortened text; an empty string here means the label is
        // drawn as it is.
        const std::string shortened = share > 0.0f ? std::string() : ui_text::within_lines(label, room, 1);
        // Half the drawn size, not half of fs, is taken off, so a smaller label stays centred on
        // its marker.
        ui_text::draw(list, size, ImVec2(label_left, yc - 0.5f * size), step_label_colour(status),
                      shortened.empty() ? label.c_str() : shortened.c_str());
    }
}

} // namespace

// Leaves two windows open and a wrap position pushed, so each call needs both closing functions in
// the same frame.
FrameLayout begin_window_frame(const ProgressModel& model, float scale, const FrameOptions& options)
{
    const float k = scale;
    const float fs = base_font * k;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 p = viewport->WorkPos;
    const ImVec2 s = viewport->WorkSize;
    const float left = p.x + frame::margin * k;
    const float right = p.x + s.x - frame::margin * k;

    const float card_top = p.y + frame::card_top * k;
    const float card_bottom = p.y + s.y - frame::card_bottom_margin * k;
    const float rail_right = left + std::max(frame::rail_share * s.x, frame::rail_min_width * k);
    const float main_left = rail_right + frame::card_gap * k;

    // The backdrop: everything that depends only on the window size and the scale, in the background list, which the
    // renderer may keep from one frame to the next. Nothing else is drawn there.
    ImDrawList* background = ImGui::GetBackgroundDrawList();
    // Corners go clockwise from the top left, so the two equal pairs give a gradient from top to
    // bottom.
    background->AddRectFilledMultiColor(p, ImVec2(p.x + s.x, p.y + s.y), palette::background_top,
                                        palette::background_top, palette::background_bottom,
                                        palette::background_bottom);
    draw_emblem(background, ImVec2(p.x + frame::background_emblem_x * s.x, p.y + frame::background_emblem_y * s.y),
                frame::background_emblem_size * s.y, frame::background_emblem_alpha);
    // These rectangles must match those of draw_card_frame below: fill and frame go to different
    // lists but form one card.
    draw_card_fill(background, ImVec2(left, card_top), ImVec2(rail_right, card_bottom), k);
    draw_card_fill(background, ImVec2(main_left, card_top), ImVec2(right, card_bottom), k);

    // Position and size apply to the next Begin only and are set every frame, so the window
    // follows the viewport when it is resized.
    ImGui::SetNextWindowPos(p);
    ImGui::SetNextWindowSize(s);
    // The background list lies behind all windows, so an opaque window would hide the backdrop.
    // The colour is read in Begin and can be popped right after it.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin("frame", nullptr, frame::window_flags);
    ImGui::PopStyleColor();
    ImDrawList* list = ImGui::GetWindowDrawList();

    // Header.
    draw_emblem(list, ImVec2(p.x + frame::header_emblem.x * k, p.y + frame::header_emblem.y * k),
                frame::header_emblem_size * k, 1.0f);
    // The subtitle hangs from the title's top by a text-relative drop. At K = 1 the title starts
    // at 22 with 35 px text and the subtitle at 22 + 39 = 61.
    const float title_top = p.y + frame::title.y * k;
    ui_text::draw(list, frame::title_size * fs, ImVec2(p.x + frame::title.x * k, title_top), palette::gold, tr(TextId::frame_title));
    ui_text::draw(list, frame::subtitle_size * fs,
              ImVec2(p.x + frame::subtitle_x * k, title_top + frame::subtitle_drop * fs), palette::text_muted,
              options.subtitle);
    if (!options.header_note.empty()) {
        const char* note = options.header_note.c_str();
        // Aligned to the right edge by its measured width; nothing limits it, so a longer note
        // grows left towards the title.
        ui_text::draw(list, fs, ImVec2(right - ui_text::width(fs, note), p.y + frame::header_note_top * k), palette::text_muted,
                  note);
    }

    // Divider.
    const float divider_y = p.y + frame::divider_y * k;
    const float mid = (left + right) / 2;
    list->AddLine(ImVec2(left, divider_y), ImVec2(mid - frame::divider_gap * k, divider_y), palette::hairline,
                  frame::divider_thickness * k);
    list->AddLine(ImVec2(mid + frame::divider_gap * k, divider_y), ImVec2(right, divider_y), palette::hairline,
                  frame::divider_thickness * k);
    draw_diamond(list, ImVec2(mid, divider_y), frame::divider_diamond_half * k, palette::gold);
    draw_diamond(list, ImVec2(mid - frame::divider_side_offset * k, divider_y), frame::divider_side_half * k,
                 palette::gold);
    draw_diamond(list, ImVec2(mid + frame::divider_side_offset * k, divider_y), frame::divider_side_half * k,
                 palette::gold);

    // Cards.
    draw_card_frame(list, ImVec2(left, card_top), ImVec2(rail_right, card_bottom), k, palette::hairline);
    // An alert wins over a highlight for the frame's colour, but the highlight below is still
    // drawn when both are set.
    draw_card_frame(list, ImVec2(main_left, card_top), ImVec2(right, card_bottom), k,
                    options.alert ? palette::error_red : options.highlight ? palette::gold : palette::hairline);
    if (options.highlight) draw_card_highlight(list, ImVec2(main_left, card_top), ImVec2(right, card_bottom), k);

    draw_steps_rail(list, model, left, rail_right, card_top, card_bottom, k, options.show_steps);

    // The main card's content region.
    FrameLayout layout;
    layout.content_x = main_left + frame::content_inset * k;
    layout.content_width = (right - main_left) - 2 * frame::content_inset * k;
    layout.card_top = card_top;
    layout.card_bottom = card_bottom;
    // The same place as the child's lower edge: it starts 26 units below the card's top and is 40
    // units shorter than the card, so it ends 14 above the card's bottom.
    layout.content_bottom = card_bottom - (frame::child_height_trim - frame::content_top) * k;
    ImGui::SetCursorScreenPos(ImVec2(layout.content_x, card_top + frame::content_top * k));
    // The library reads a zero or negative size as relative to the space left, so the height holds
    // only while the window is taller than 134 + 64 + 40 = 238 units.
    ImGui::BeginChild("main", ImVec2(layout.content_width, card_bottom - card_top - frame::child_height_trim * k), 0,
                      frame::child_flags);
    // The position counts from the child's left edge, not the screen's. ui_text::coloured reads it
    // to break its lines.
    ImGui::PushTextWrapPos(layout.content_width);

    layout.origin_x = p.x;
    layout.origin_y = p.y;
    layout.scale = k;
    return layout;
}

// Must run while the child is the current window, as it pops the child's wrap position and
// measures its content.
void end_main_content()
{
    ImGui::PopTextWrapPos();
    // What runs below the card is clipped away: a layout check names it.
    const ImGuiWindow* main = ImGui::GetCurrentWindow();
    const float bottom = main->InnerClipRect.Max.y;
    // CursorMaxPos follows laid-out items, not text put straight into a draw list;
    // draw_progress_panel therefore moves the cursor to its end and adds an empty item. Half a
    // pixel is allowed for rounding. Both heights count from the child's top: content down to 700
    // in a child from 160 to 642 needs 540 px and has 482.
    if (main->DC.CursorMaxPos.y > bottom + 0.5f)
        note_cut_text("the main card's content", main->DC.CursorMaxPos.y - main->Pos.y, bottom - main->Pos.y);
    ImGui::EndChild();
}

// Call it after end_main_content: with the child still open, the footer would go into the child's
// list and be clipped, and End would meet the wrong window.
void end_window_frame(const FrameLayout& layout, const char* footer)
{
    const float k = layout.scale;
    ui_text::draw(ImGui::GetWindowDrawList(), frame::footer_size * base_font * k,
                  ImVec2(layout.origin_x + frame::margin * k, layout.card_bottom + frame::footer_gap * k),
                  palette::text_dim, footer);
    ImGui::End();
}
