// Texts from outside kept to a few wrapped lines, so that a screen's buttons keep their place.
#include "ui/text_draw.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "headless_imgui.hpp"

namespace {

TEST(WithinLines, LongTextsAreCutToTheLinesOnACharacterBoundary)
{
    HeadlessImGui imgui;
    HeadlessImGui::new_frame();
    HeadlessImGui::begin_canvas();
    const float wrap = 600.0f;
    const float line = ImGui::GetFontSize();
    const auto lines_of = [&](const std::string& text) {
        return ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap).y / line;
    };

    const std::string short_text = "The compiler stopped: out of memory.";
    EXPECT_EQ(ui_text::within_lines(short_text, wrap, 3), short_text);

    std::string words;
    while (words.size() < 4096) words += "palavra \xC3\xA9 ";
    std::string unbroken;
    while (unbroken.size() < 4096) unbroken += "\xE6\x97\xA5";
    for (const std::string& text : {words, unbroken, std::string(std::size_t{1} << 20, 'x')}) {
        for (const int most : {1, 3}) {
            const std::string shown = ui_text::within_lines(text, wrap, most);
            ASSERT_GE(shown.size(), 4u);
            EXPECT_LE(lines_of(shown), static_cast<float>(most) + 0.01f)
                << most << " " << text.substr(0, 12) << " " << shown.size();
            ASSERT_EQ(shown.substr(shown.size() - 3), "...");
            const std::string kept = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << "the start of the text";
            EXPECT_NE(static_cast<unsigned char>(text[kept.size()]) & 0xC0, 0x80) << "cut before a character";
            std::size_t next = kept.size() + 1; // one character more would not fit: the lines are used
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            EXPECT_GT(lines_of(text.substr(0, next) + "..."), static_cast<float>(most) + 0.01f)
                << most << " " << text.substr(0, 12) << " " << shown.size();
        }
    }
    HeadlessImGui::end_canvas();
    HeadlessImGui::end_frame();
}

// The lines the library itself makes of a text, each without the blanks it drops at a break.
std::vector<std::string> library_lines(const std::string& text, float wrap)
{
    std::vector<std::string> lines;
    const char* s = text.c_str();
    const char* const end = s + text.size();
    while (s < end) {
        const char* eol = ImGui::GetFont()->CalcWordWrapPosition(ImGui::GetFontSize(), s, end, wrap);
        if (eol == s) ++eol; // as the library draws at least one character
        std::string line(s, eol);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        s = eol;
        while (s < end && *s == ' ') ++s;
    }
    return lines;
}

std::vector<std::string> lines_of(const std::string& wrapped)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = wrapped.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(wrapped.substr(start, at - start));
    lines.push_back(wrapped.substr(start));
    return lines;
}

// Where a text has no number, it wraps exactly as the library wraps it, at every width: screens without numbers
// look as they did. A number and a no-break space are never broken; nothing of the text is lost.
TEST(WrapText, AsTheLibraryWrapsButNeverInsideANumber)
{
    HeadlessImGui imgui;
    HeadlessImGui::new_frame();
    HeadlessImGui::begin_canvas();
    const std::string plain[] = {
        "Closing this window stops the build; building again continues where it stopped. Details: build/x.log",
        "This folder is synced by OneDrive, which slows the build and can lock its files. Move it outside OneDrive.",
        "a,b;c!d?e\"f\" end.Next word",
        "Esta pasta é sincronizada pelo OneDrive, o que deixa a compilação lenta e pode bloquear os arquivos.",
    };
    for (const std::string& text : plain) {
        for (float wrap = 30.0f; wrap < 700.0f; wrap += 7.0f)
            EXPECT_EQ(lines_of(ui_text::wrap_text(text, wrap)), library_lines(text, wrap)) << wrap << ": " << text;
    }

    const std::string sized = "This file is incomplete (6.0\u00A0GB of 14.0\u00A0GB), 1,234 of 9.664,5. Copy it again.";
    const auto without_breaks = [](std::string text) {
        std::string kept;
        for (const char c : text)
            if (c != ' ' && c != '\n') kept.push_back(c);
        return kept;
    };
    for (float wrap = 20.0f; wrap < 700.0f; wrap += 3.0f) {
        const std::string wrapped = ui_text::wrap_text(sized, wrap);
        EXPECT_EQ(without_breaks(wrapped), without_breaks(sized)) << wrap;
        if (wrap < 150.0f) continue; // narrower than "14.0 GB)," : a word that cannot fit is cut anywhere
        const std::vector<std::string> lines = lines_of(wrapped);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::string& next = lines[i + 1];
            if (line.empty() || next.empty()) continue;
            const bool in_number = line.size() >= 2 && (line.back() == '.' || line.back() == ',') &&
                                   std::isdigit(static_cast<unsigned char>(line[line.size() - 2])) &&
                                   std::isdigit(static_cast<unsigned char>(next[0]));
            EXPECT_FALSE(in_number) << wrap << ": " << line << " / " << next;
            EXPECT_NE(next.rfind("\u00A0", 0), 0u) << wrap;
            EXPECT_FALSE(line.size() >= 2 && line.substr(line.size() - 2) == "\u00A0") << wrap;
        }
        // A line is longer than the room only when a single word is.
        if (wrap > 200.0f) {
            EXPECT_LE(ImGui::CalcTextSize(wrapped.c_str()).x, wrap + 1.0f) << wrap;
        }
    }

    // An extension keeps its dot: ".nsp" is never broken into "." and "nsp".
    const std::string extensions = "descompacte-o para .nsp antes; dump them as .nsp. Then .xci or .nsz.";
    for (float wrap = 80.0f; wrap < 500.0f; wrap += 3.0f) { // from wider than any of its words
        const std::vector<std::string> lines = lines_of(ui_text::wrap_text(extensions, wrap));
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const bool split = !lines[i].empty() && lines[i].back() == '.' &&
                               (lines[i].size() == 1 || lines[i][lines[i].size() - 2] == ' ');
            EXPECT_FALSE(split) << wrap << ": " << lines[i] << " / " << lines[i + 1];
        }
    }
    HeadlessImGui::end_canvas();
    HeadlessImGui::end_frame();
}

} // namespace
