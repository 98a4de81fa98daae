/*
 * Measures and draws text through the current ImGui font, at a given pixel size or, where text
 * wraps, at the current one.
 */
#include "ui/text_draw.hpp"

#include <cfloat>

namespace ui_text {

void draw(ImDrawList* list, float size, ImVec2 pos, ImU32 colour, const char* text)
{
    list->AddText(ImGui::GetFont(), size, pos, colour, text);
}

float width(float size, const char* text)
{
    return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
}

void coloured(ImU32 colour, const char* text)
{
    // The "%s" keeps a percent sign in the text from being read as a format.
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%s", text);
}

std::string within_lines(std::string_view text, float wrap_width, int max_lines)
{
    constexpr std::string_view cut_mark = "...";
    // The half pixel absorbs rounding: at font size 20 two lines have 40.5 px of room, so a third,
    // ending at 60, is too many.
    const float room = ImGui::GetFontSize() * static_cast<float>(max_lines) + 0.5f;
    const auto height = [&](std::string_view shown) {
        return ImGui::CalcTextSize(shown.data(), shown.data() + shown.size(), false, wrap_width).y;
    };
    if (height(text) <= room) return std::string(text);
    // The lines only grow with the length, so the longest start that fits is found by halving.
    std::size_t fits = 0;
    std::size_t too_long = text.size();
    std::string shown;
    // fits = 0 is never measured, so where even the first character with the mark is too tall the
    // result is just "...".
    while (too_long - fits > 1) {
        const std::size_t middle = fits + (too_long - fits) / 2;
        shown.assign(text.substr(0, middle));
        shown += cut_mark;
        if (height(shown) <= room)
            fits = middle;
        else
            too_long = middle;
    }
    while (fits > 0 && (static_cast<unsigned char>(text[fits]) & 0xC0) == 0x80) --fits; // not inside a character
    shown.assign(text.substr(0, fits));
    shown += cut_mark;
    return shown;
}

} // namespace ui_text
