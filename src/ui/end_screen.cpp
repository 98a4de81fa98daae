/*
 * Draws a finished or failed build's screen into the current ImGui window, from the cursor
 * downwards, and reports which button was clicked. Both variants put the title and texts first,
 * then turn their EndButton entries into RowButton rows with widths in pixels and pass those to
 * draw_button_row. Nothing is kept between frames except the caller's focus flag, which is passed
 * on to the first button.
 */
#include "ui/end_screen.hpp"

#include <algorithm>

#include "ui/palette.hpp"

void draw_end_title(const char* text, ImU32 colour)
{
    ImGui::PushFont(nullptr, end_screen::title_font);
    ui_text::coloured(colour, text);
    ImGui::PopFont();
}

float draw_full_bar(const FrameLayout& layout, float gap, float height, double time)
{
    const float y = ImGui::GetCursorScreenPos().y + gap;
    draw_progress_bar(ImGui::GetWindowDrawList(), ImVec2(layout.content_x, y),
                      ImVec2(layout.content_x + layout.content_width, y + height), 1.0, time, layout.scale);
    return y;
}

int draw_end_screen(const ReadyScreen& screen, const EndScreenLayout& sizes, const FrameLayout& layout, double time,
                    bool& focus)
{
    const float k = layout.scale;
    draw_end_title(screen.title, palette::light_gold);
    ui_text::coloured(palette::text_muted, screen.text.c_str());
    const float bar_top = draw_full_bar(layout, sizes.bar_gap * k, sizes.bar_height * k, time);
    // Measured from the bar's top, not its bottom, so buttons_below_bar has to include the bar's
    // height.
    ImGui::SetCursorScreenPos(ImVec2(layout.content_x, bar_top + sizes.buttons_below_bar * k));

    const float room = layout.content_width - 2.0f * sizes.button_gap * k;
    std::array<RowButton, 3> row{};
    float taken = 0.0f;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const EndButtonSize size = sizes.ready_buttons[i];
        // With a room of 300 and shares 0.3, 0.3 and 0, the first two get at most 90 each and the
        // last at least 120 as its limit. A share of 0 works only in last place, because taken
        // counts just the buttons before it.
        const float limit = size.share > 0.0f ? size.share * room : room - taken;
        const EndButton& button = screen.buttons[i];
        row[i] = {button.label, std::min(size.width * k, limit), button.primary, button.enabled};
        taken += row[i].width;
    }
    focus_next_if(focus);
    return draw_button_row(row, sizes.button_height * k, sizes.button_gap * k);
}

int draw_end_screen(const FailureScreen& screen, const EndScreenLayout& sizes, const FrameLayout& layout, bool& focus)
{
    const float k = layout.scale;
    draw_end_title(screen.title, palette::error_red);
    ImGui::Spacing();
    const std::string reason = ui_text::within_lines(screen.reason, layout.content_width, sizes.reason_lines);
    ui_text::coloured(palette::text_bright, reason.c_str());
    ImGui::Spacing();
    for (const std::string& hint : screen.hints) ui_text::coloured(palette::text_muted, hint.c_str());

    // At the smallest sizes the first row's widths can need more than the card has: all rows narrow alike rather
    // than cut the last button off.
    float fit = 1.0f;
    if (!screen.rows.empty() && !screen.rows.front().empty()) {
        const std::vector<EndButton>& first = screen.rows.front();
        float wanted = 0.0f;
        for (const EndButton& button : first) wanted += button.width * k;
        const float room = layout.content_width - static_cast<float>(first.size() - 1) * sizes.button_gap * k;
        // Only the buttons narrow, not the gaps: three of 200 with gaps of 10 in a width of 500
        // have a room of 480, so fit is 0.8 and each becomes 160. The cap at 1 keeps rows from
        // being widened.
        fit = std::min(1.0f, room / wanted);
    }
    int clicked = -1;
    int first_index = 0;
    std::vector<RowButton> row;
    for (const std::vector<EndButton>& buttons : screen.rows) {
        ImGui::Dummy(ImVec2(0.0f, sizes.failure_gap * k));
        row.clear();
        for (const EndButton& button : buttons)
            row.push_back({button.label, button.width * k * fit, button.primary, button.enabled});
        if (first_index == 0) focus_next_if(focus);
        const int hit = draw_button_row(row, sizes.failure_button_height * k, sizes.button_gap * k);
        // After a first row of two buttons, the second button of the next row gives 2 + 1 = 3. The
        // loop goes on after a click so that the remaining rows are still drawn in this frame.
        if (hit >= 0) clicked = first_index + hit;
        first_index += static_cast<int>(buttons.size());
    }
    return clicked;
}
