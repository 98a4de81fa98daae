// Texts from outside kept to a few wrapped lines, so that a screen's buttons keep their place.
#include "ui/text_draw.hpp"

#include <gtest/gtest.h>

#include "headless_imgui.hpp"

namespace {

TEST(WithinLines, LongTextsAreCutToTheLinesOnACharacterBoundary)
{
    // The font and a frame must exist before anything is measured: CalcTextSize works with the
    // current font and its size.
    HeadlessImGui imgui;
    HeadlessImGui::new_frame();
    HeadlessImGui::begin_canvas();
    const float wrap = 600.0f;
    const float line = ImGui::GetFontSize();
    // The wrapped height divided by the font size is a line count, fractional in floating point,
    // hence the 0.01 allowed below.
    const auto lines_of = [&](const std::string& text) {
        return ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap).y / line;
    };

    const std::string short_text = "The compiler stopped: out of memory.";
    EXPECT_EQ(ui_text::within_lines(short_text, wrap, 3), short_text);

    // Three kinds of text: words with spaces to break at, a run of three-byte characters without a
    // space, and a single mebibyte of one letter.
    std::string words;
    while (words.size() < 4096) words += "palavra \xC3\xA9 ";
    std::string unbroken;
    while (unbroken.size() < 4096) unbroken += "\xE6\x97\xA5";
    for (const std::string& text : {words, unbroken, std::string(std::size_t{1} << 20, 'x')}) {
        for (const int most : {1, 3}) {
            const std::string shown = ui_text::within_lines(text, wrap, most);
            // Three dots and at least one byte of the text; anything shorter would also make the
            // substr below throw.
            ASSERT_GE(shown.size(), 4u);
            EXPECT_LE(lines_of(shown), static_cast<float>(most) + 0.01f) << most;
            ASSERT_EQ(shown.substr(shown.size() - 3), "...");
            const std::string kept = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << "the start of the text";
            // UTF-8 continuation bytes look like 10xxxxxx, so the first byte dropped must not be
            // one of them.
            EXPECT_NE(static_cast<unsigned char>(text[kept.size()]) & 0xC0, 0x80) << "cut before a character";
            std::size_t next = kept.size() + 1; // one character more would not fit: the lines are used
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            EXPECT_GT(lines_of(text.substr(0, next) + "..."), static_cast<float>(most) + 0.01f) << most;
        }
    }
    HeadlessImGui::end_canvas();
    HeadlessImGui::end_frame();
}

} // namespace
