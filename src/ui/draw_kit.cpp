/*
 * Draws the program's shared look with ImGui: cards, a progress bar, an emblem, diamonds and
 * buttons. The functions that take a draw list append shapes at the coordinates given, and later
 * shapes cover earlier ones, so the order of calls is the stacking order. The buttons are real
 * ImGui widgets instead: they follow the window's layout and report clicks. Animation keeps no
 * state here, since the bar derives its moving parts from the time passed in.
 */
#include "ui/draw_kit.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "ui/palette.hpp"
#include "ui/text_fit.hpp"

namespace {

// Card, in units of the scale.
constexpr float card_rounding = 6.0f;
constexpr float card_border = 1.5f;
constexpr float highlight_border = 3.0f;
constexpr float tick_thickness = 2.0f;
constexpr float tick_inset = 3.0f;   // the L starts this far inside the corner
constexpr float tick_length = 10.0f; // and reaches this far from the corner

// Progress bar, in units of the scale.
constexpr float bar_rounding = 4.0f;
constexpr float bar_outline = 1.2f;
constexpr float bar_inset = 3.0f;
constexpr float bar_highlight = 1.5f;
constexpr float shine_width = 60.0f;
constexpr float min_fill_px = 1.0f;   // a fill this narrow is not drawn at all
constexpr float sweep_length = 0.22f; // of the inner width
constexpr double sweep_speed = 0.45;  // sweeps per second
constexpr double shine_speed = 0.35;  // passes per second

// Emblem proportions, in units of its size s (hw = 0.5 s, h = 0.62 s).
constexpr float emblem_half_width = 0.5f;
constexpr float emblem_height = 0.62f;
constexpr float shield_top = 0.86f; // of h above the centre
constexpr float shield_crown = 0.07f;
constexpr float shield_shoulder = 0.05f; // of h above the centre, where the sides turn into curves
constexpr float shield_curve_side = 0.45f;
constexpr float shield_curve_tip = 0.8f;
constexpr float shield_curve_inward = 0.35f; // of hw
constexpr float shield_rim = 0.045f;
constexpr float shield_inner_inset = 0.09f;
constexpr float shield_inner_rim = 0.018f;
constexpr float ring_lift = 0.12f; // of h
constexpr float ring_radius = 0.2f;
constexpr int ring_segments = 40;
constexpr float ring_thickness = 0.03f;
constexpr float blade_half = 0.05f;
constexpr float blade_top = 0.78f; // of h above the centre
constexpr float blade_point = 0.1f;
constexpr float fuller_top = 0.12f;
constexpr float fuller_bottom = 0.16f; // of h below the centre
constexpr float fuller_thickness = 0.012f;
constexpr float guard_top = 0.18f; // of h below the centre
constexpr float guard_half = 0.22f;
constexpr float guard_height = 0.055f;
constexpr float guard_rounding = 0.02f;
constexpr float grip_half = 0.8f;    // of the blade's half width
constexpr float grip_bottom = 0.2f;  // below the guard's top
constexpr float pommel_drop = 0.24f; // below the guard's top
constexpr float pommel_radius = 0.045f;

constexpr float button_border = 1.5f; // fixed, not scaled
constexpr float label_margin = 0.25f;  // of the font size: the least room left beside a label that had to fit

// A rectangle whose left corners have one colour and right corners the other.
void add_horizontal_gradient(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, ImU32 left, ImU32 right)
{
    // ImGui takes the colours clockwise from the upper left, so the left colour goes first and
    // last. This call cannot round corners.
    list->AddRectFilledMultiColor(p_min, p_max, left, right, right, left);
}

// The shield outline as the current path, shrunk by `inset`; the path is cleared first.
void path_shield(ImDrawList* list, ImVec2 c, float s, float inset)
{
    const float hw = emblem_half_width * s;
    const float h = emblem_height * s;
    const ImVec2 tl(c.x - hw, c.y - shield_top * h);
    const ImVec2 tr(c.x + hw, c.y - shield_top * h);
    const ImVec2 tip(c.x, c.y + h);
    list->PathClear();
    list->PathLineTo(ImVec2(tl.x + inset, tl.y + inset));
    // Screen y grows downwards, so subtracting the crown lifts the middle of the top edge into a
    // low peak. At s = 100 the top corners lie 53.3 above the centre, the peak 60.3 above it and
    // the bottom tip 62 below.
    list->PathLineTo(ImVec2(c.x, tl.y + inset - shield_crown * s));
    list->PathLineTo(ImVec2(tr.x - inset, tr.y + inset));
    list->PathLineTo(ImVec2(tr.x - inset, c.y - shield_shoulder * h));
    // Each curve starts at the path's last point: this one runs from the right shoulder to the
    // tip, the next mirrors it back up to the left shoulder. The last side, up to the top left
    // corner, is not added here, so a stroke needs the closed flag.
    list->PathBezierCubicCurveTo(ImVec2(tr.x - inset, c.y + shield_curve_side * h),
                                 ImVec2(c.x + shield_curve_inward * hw, c.y + shield_curve_tip * h),
                                 ImVec2(tip.x, tip.y - inset));
    list->PathBezierCubicCurveTo(ImVec2(c.x - shield_curve_inward * hw, c.y + shield_curve_tip * h),
                                 ImVec2(tl.x + inset, c.y + shield_curve_side * h),
                                 ImVec2(tl.x + inset, c.y - shield_shoulder * h));
}

} // namespace

ImU32 scale_alpha(ImU32 colour, float alpha)
{
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(colour);
    // Multiplying keeps a colour's own transparency: an alpha of 200 scaled by 0.5 becomes 100,
    // not 128.
    c.w *= alpha;
    return ImGui::ColorConvertFloat4ToU32(c);
}

void draw_card_fill(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, float scale)
{
    list->AddRectFilled(p_min, p_max, palette::card_fill, card_rounding * scale);
}

void draw_card_highlight(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, float scale)
{
    list->AddRectFilled(p_min, p_max, palette::drop_wash, card_rounding * scale);
    list->AddRect(p_min, p_max, palette::gold, card_rounding * scale, 0, highlight_border * scale);
}

void draw_card_frame(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, float scale, ImU32 border)
{
    list->AddRect(p_min, p_max, border, card_rounding * scale, 0, card_border * scale);

    // The signs in inward point from a corner into the card, which lets one loop draw all four
    // marks.
    struct Corner {
        ImVec2 at;
        ImVec2 inward;
    };
    const Corner corners[] = {
        {p_min, ImVec2(1, 1)},
        {ImVec2(p_max.x, p_min.y), ImVec2(-1, 1)},
        {ImVec2(p_min.x, p_max.y), ImVec2(1, -1)},
        {p_max, ImVec2(-1, -1)},
    };
    for (const Corner& corner : corners) {
        // The two arms share this point. For a top left corner at (100, 50) and scale 2 it is
        // (106, 56), and the arms end at (120, 56) and (106, 70).
        const ImVec2 inner(corner.at.x + tick_inset * scale * corner.inward.x,
                           corner.at.y + tick_inset * scale * corner.inward.y);
        list->AddLine(inner, ImVec2(corner.at.x + tick_length * scale * corner.inward.x, inner.y), palette::gold,
                      tick_thickness * scale);
        list->AddLine(inner, ImVec2(inner.x, corner.at.y + tick_length * scale * corner.inward.y), palette::gold,
                      tick_thickness * scale);
    }
}

// A negative fraction means the progress is unknown and shows a sweeping segment; anything above 1
// counts as full. The time is in seconds and only sets the animation's phase.
void draw_progress_bar(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, double fraction, double time, float scale)
{
    list->AddRectFilled(p_min, p_max, palette::bar_track, bar_rounding * scale);
    list->AddRect(p_min, p_max, palette::dark_gold, bar_rounding * scale, 0, bar_outline * scale);

    const ImVec2 i_min(p_min.x + bar_inset * scale, p_min.y + bar_inset * scale);
    const ImVec2 i_max(p_max.x - bar_inset * scale, p_max.y - bar_inset * scale);
    const float w = i_max.x - i_min.x;

    if (fraction < 0) {
        // The segment travels its own length beyond the inner width, so it enters and leaves
        // completely and the jump back to phase 0 is not seen. With w = 100 it is 22 long; at
        // phase 0.5 it spans 39 to 61, and near phase 1 its left end reaches 100.
        const float seg = sweep_length * w;
        const float phase = static_cast<float>(std::fmod(time * sweep_speed, 1.0));
        // The segment's right end is computed directly (not as left + seg) so that at phase 0 it lies exactly on
        // the left edge and nothing is drawn.
        const float right = i_min.x + (w + seg) * phase;
        const float left = right - seg;
        // Clipping to the inner area keeps the partly entered or leaving segment off the outline.
        // The gradient is spread over the visible part, so both end colours show even when it is
        // cut.
        const float x0 = std::max(left, i_min.x);
        const float x1 = std::min(right, i_max.x);
        if (x1 > x0)
            add_horizontal_gradient(list, ImVec2(x0, i_min.y), ImVec2(x1, i_max.y), palette::dark_gold, palette::gold);
        return;
    }

    const float f = static_cast<float>(std::min(fraction, 1.0));
    const float fill_end = i_min.x + w * f;
    if (fill_end - i_min.x <= min_fill_px) return;

    add_horizontal_gradient(list, i_min, ImVec2(fill_end, i_max.y), palette::dark_gold, palette::gold);
    list->AddLine(ImVec2(i_min.x, i_min.y + 1), ImVec2(fill_end, i_min.y + 1), palette::light_gold,
                  bar_highlight * scale);

    // The shine starts just left of the fill and ends just past it, crossing only the filled part.
    // With a fill of 200 and scale 1, sx goes from -60 to 200, and at phase 0.5 the band covers 70
    // to 130. A pass takes the same time at any fill width.
    const float sw = shine_width * scale;
    const float phase = static_cast<float>(std::fmod(time * shine_speed, 1.0));
    const float sx = i_min.x - sw + (fill_end - i_min.x + sw) * phase;
    const float s0 = std::max(sx, i_min.x);
    const float s1 = std::min(sx + sw, fill_end);
    if (s1 > s0) {
        // The band brightens up to mid and fades after it. When the peak lies outside the fill,
        // the clamp moves mid to the edge and one half gets no width: a band from -40 to 20 draws
        // only the fading half, from 0 to 20. The test above also guarantees s0 <= s1, which
        // std::clamp requires.
        const float mid = std::clamp(sx + sw / 2, s0, s1);
        add_horizontal_gradient(list, ImVec2(s0, i_min.y), ImVec2(mid, i_max.y), palette::bar_shine_edge,
                                palette::bar_shine_peak);
        add_horizontal_gradient(list, ImVec2(mid, i_min.y), ImVec2(s1, i_max.y), palette::bar_shine_peak,
                                palette::bar_shine_edge);
    }
}

// The point c is the shield's centre, not a corner, and size is its full width without the rim.
// Everything else is a proportion of size, so the emblem keeps its shape at any scale.
void draw_emblem(ImDrawList* list, ImVec2 c, float size, float alpha)
{
    const float s = size;
    const float h = emblem_height * s;
    const ImU32 shield_fill = scale_alpha(palette::shield_fill, alpha);
    const ImU32 gold = scale_alpha(palette::gold, alpha);
    const ImU32 light_gold = scale_alpha(palette::light_gold, alpha);
    const ImU32 dark_gold = scale_alpha(palette::dark_gold, alpha);

    path_shield(list, c, s, 0);
    list->PathFillConvex(shield_fill);
    // Filling or stroking a path also clears it, so the outline is built again for each use.
    path_shield(list, c, s, 0);
    list->PathStroke(gold, ImDrawFlags_Closed, shield_rim * s);
    path_shield(list, c, s, shield_inner_inset * s);
    list->PathStroke(dark_gold, ImDrawFlags_Closed, shield_inner_rim * s);

    // Drawn before the sword so that the blade passes in front of the ring.
    list->AddCircle(ImVec2(c.x, c.y - ring_lift * h), ring_radius * s, dark_gold, ring_segments, ring_thickness * s);

    const float bw = blade_half * s;
    const float yt = c.y - blade_top * h;
    // The guard, grip and pommel all hang from this line, so moving it moves the whole hilt. At
    // size 100 the guard starts 11.2 below the centre, the grip ends at 31.2 and the pommel begins
    // at about 30.7, a small overlap that leaves no gap.
    const float guard_y = c.y + guard_top * h;
    list->AddTriangleFilled(ImVec2(c.x, yt), ImVec2(c.x - bw, yt + blade_point * s),
                            ImVec2(c.x + bw, yt + blade_point * s), light_gold);
    // Starts exactly at the base of the triangle, so point and blade read as one shape.
    list->AddRectFilled(ImVec2(c.x - bw, yt + blade_point * s), ImVec2(c.x + bw, guard_y), light_gold);
    list->AddLine(ImVec2(c.x, yt + fuller_top * s), ImVec2(c.x, c.y + fuller_bottom * h), dark_gold,
                  fuller_thickness * s);
    list->AddRectFilled(ImVec2(c.x - guard_half * s, guard_y), ImVec2(c.x + guard_half * s, guard_y + guard_height * s),
                        gold, guard_rounding * s);
    list->AddRectFilled(ImVec2(c.x - grip_half * bw, guard_y + guard_height * s),
                        ImVec2(c.x + grip_half * bw, guard_y + grip_bottom * s), dark_gold);
    list->AddCircleFilled(ImVec2(c.x, guard_y + pommel_drop * s), pommel_radius * s, gold);
}

// The label is also the widget's ImGui id, so buttons with equal labels in one window need
// different text after "##". A width of 0 lets ImGui size the button from its label.
bool draw_button(const char* label, ImVec2 size, bool primary, bool enabled)
{
    struct ButtonColours {
        ImU32 normal, hovered, pressed, text, border;
    };
    static constexpr ButtonColours primary_colours{palette::dark_gold, palette::gold, palette::light_gold,
                                                   palette::primary_button_text, palette::gold};
    static constexpr ButtonColours secondary_colours{palette::secondary_button, palette::secondary_button_hovered,
                                                     palette::secondary_button_pressed, palette::text_bright,
                                                     palette::gold};
    const ButtonColours& colours = primary ? primary_colours : secondary_colours;

    // Begin and end are called whatever enabled is, because ImGui needs them paired.
    ImGui::BeginDisabled(!enabled);
    ImGui::PushStyleColor(ImGuiCol_Button, colours.normal);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colours.hovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, colours.pressed);
    ImGui::PushStyleColor(ImGuiCol_Text, colours.text);
    ImGui::PushStyleColor(ImGuiCol_Border, colours.border);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, button_border);
    // A label too wide for a fixed width is centred with less padding or drawn smaller, not cut (what follows "##" is
    // an id, not shown).
    LabelFit fit;
    // Without a fixed width there is nothing to fit and fit keeps its defaults. The pops after the
    // button test the same fields as the pushes here, so those defaults must mean no change: a
    // negative padding and a share of at least 1.
    if (size.x > 0.0f) {
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        // The width is measured before the font changes, with the part after "##" left out.
        fit = fit_label(label, ImGui::CalcTextSize(label, nullptr, true).x, size.x, padding.x,
                        label_margin * ImGui::GetFontSize());
        if (fit.padding >= 0.0f) ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(fit.padding, padding.y));
        // A null font keeps the current one and changes only its size. The base size is the one
        // before ImGui's global scaling, which PushFont applies again; starting from the final
        // size would scale twice.
        if (fit.share < 1.0f) ImGui::PushFont(nullptr, GImGui->FontSizeBase * fit.share);
    }
    const bool clicked = ImGui::Button(label, size);
    if (fit.share < 1.0f) ImGui::PopFont();
    if (fit.padding >= 0.0f) ImGui::PopStyleVar();
    // This pops the border size pushed before the fit; the count of 5 below must match the colours
    // pushed above.
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(5);
    ImGui::EndDisabled();
    return clicked && enabled;
}

void draw_diamond(ImDrawList* list, ImVec2 centre, float half, ImU32 colour)
{
    // The points run clockwise on screen, the order ImGui's antialiased fill expects.
    const ImVec2 points[] = {
        ImVec2(centre.x, centre.y - half),
        ImVec2(centre.x + half, centre.y),
        ImVec2(centre.x, centre.y + half),
        ImVec2(centre.x - half, centre.y),
    };
    list->AddConvexPolyFilled(points, 4, colour);
}

void draw_diamond_outline(ImDrawList* list, ImVec2 centre, float half, ImU32 colour, float thickness)
{
    const ImVec2 points[] = {
        ImVec2(centre.x, centre.y - half),
        ImVec2(centre.x + half, centre.y),
        ImVec2(centre.x, centre.y + half),
        ImVec2(centre.x - half, centre.y),
    };
    // The closed flag adds the fourth side, from the left point back to the top.
    list->AddPolyline(points, 4, colour, ImDrawFlags_Closed, thickness);
}

// Call this directly before the widget that should get the focus, since ImGui gives it to the next
// one submitted. The caller's flag is cleared, so the request acts once and later frames leave the
// user's own navigation alone.
void focus_next_if(bool& pending)
{
    if (!pending) return;
    ImGui::SetKeyboardFocusHere();
    // The focus API leaves the navigation cursor hidden, and a hidden cursor ignores Enter: show it.
    ImGui::SetNavCursorVisible(true);
    pending = false;
}

int draw_button_row(std::initializer_list<RowButton> buttons, float height, float gap)
{
    // The span only borrows the list's elements, which live until the call returns.
    return draw_button_row(std::span<const RowButton>(buttons.begin(), buttons.size()), height, gap);
}

int draw_button_row(std::span<const RowButton> buttons, float height, float gap)
{
    // The result is the position of the clicked button in the row, or -1 when none was clicked.
    int clicked = -1;
    int index = 0;
    for (const RowButton& button : buttons) {
        // Called before each button but the first, so nothing after the row is pulled onto its
        // line.
        if (index > 0) ImGui::SameLine(0.0f, gap);
        // The loop goes on after a click: stopping here would leave the remaining buttons out of
        // that frame.
        if (draw_button(button.label, ImVec2(button.width, height), button.primary, button.enabled)) clicked = index;
        ++index;
    }
    return clicked;
}
