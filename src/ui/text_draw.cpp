#include "ui/text_draw.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace ui_text {

void draw(ImDrawList* list, float size, ImVec2 pos, ImU32 colour, const char* text)
{
    list->AddText(ImGui::GetFont(), size, pos, colour, text);
}

float width(float size, const char* text)
{
    return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
}

namespace {

bool is_blank(unsigned c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

bool is_digit(unsigned c)
{
    return c >= '0' && c <= '9';
}

// Punctuation a line may break after, as the UI library breaks.
bool breaks_after(unsigned c)
{
    return c == '.' || c == ',' || c == ';' || c == '!' || c == '?' || c == '"' || c == 0x3001 || c == 0x3002;
}

struct Glyph {
    std::size_t begin; // bytes of the text
    std::size_t end;
    unsigned c;
    float advance; // in pixels of the current font size
};

std::vector<Glyph> glyphs_of(std::string_view text)
{
    ImFontBaked* baked = ImGui::GetFontBaked();
    const float scale = ImGui::GetFontSize() / baked->Size;
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    const char* const start = text.data();
    const char* const end = start + text.size();
    for (const char* s = start; s < end;) {
        unsigned c = static_cast<unsigned char>(*s);
        const int bytes = c < 0x80 ? 1 : ImTextCharFromUtf8(&c, s, end);
        const float advance = c == '\n' || c == '\r' ? 0.0f : baked->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
        glyphs.push_back(
            {static_cast<std::size_t>(s - start), static_cast<std::size_t>(s - start + bytes), c, advance});
        s += bytes;
    }
    return glyphs;
}

// A word and the blanks after it: lines break only between such units, or inside a word too long for a line.
struct WrapUnit {
    std::size_t first; // glyphs of the word
    std::size_t words_end;
    std::size_t blanks_end;
    float word_width = 0.0f;
    float blank_width = 0.0f;
    bool line_end = false; // a line feed follows
};

std::vector<WrapUnit> wrap_units(const std::vector<Glyph>& glyphs)
{
    std::vector<WrapUnit> units;
    std::size_t i = 0;
    while (i < glyphs.size()) {
        WrapUnit unit{i, i, i};
        while (i < glyphs.size() && glyphs[i].c != '\n' && !is_blank(glyphs[i].c)) {
            unit.word_width += glyphs[i].advance;
            const unsigned c = glyphs[i++].c;
            // After punctuation a new word starts, unless it is the mark inside a number ("14.0", "1,234") or the dot
            // that begins an extension (".nsp").
            const bool next_is_word = i < glyphs.size() && glyphs[i].c != '\n' && !is_blank(glyphs[i].c);
            const bool in_number = (c == '.' || c == ',') && unit.first + 1 < i && is_digit(glyphs[i - 2].c) &&
                                   next_is_word && is_digit(glyphs[i].c);
            const bool leads_extension = c == '.' && unit.first + 1 == i;
            if (breaks_after(c) && next_is_word && !in_number && !leads_extension) break;
        }
        unit.words_end = i;
        while (i < glyphs.size() && is_blank(glyphs[i].c)) unit.blank_width += glyphs[i++].advance;
        unit.blanks_end = i;
        if (i < glyphs.size() && glyphs[i].c == '\n') {
            unit.line_end = true;
            ++i;
        }
        units.push_back(unit);
    }
    return units;
}

} // namespace

std::string wrap_text(std::string_view text, float wrap_width)
{
    const std::vector<Glyph> glyphs = glyphs_of(text);
    const auto bytes = [&](std::size_t from, std::size_t to) {
        return from >= to ? std::string_view() : text.substr(glyphs[from].begin, glyphs[to - 1].end - glyphs[from].begin);
    };
    std::string out;
    out.reserve(text.size() + 8);
    float line = 0.0f;         // the line's width up to its last word
    float pending_blanks = 0.0f; // the blanks after that word: kept only when another word follows on the line
    std::string_view blanks;
    bool line_empty = true;
    for (const WrapUnit& unit : wrap_units(glyphs)) {
        if (unit.first == unit.words_end) { // blanks that begin the text or a line are kept, as they indent it
            out.append(bytes(unit.first, unit.blanks_end));
            line += unit.blank_width;
            line_empty = false;
            if (unit.line_end) {
                out.push_back('\n');
                line = 0.0f;
                line_empty = true;
            }
            continue;
        }
        if (!line_empty && line + pending_blanks + unit.word_width > wrap_width) {
            out.push_back('\n'); // the blanks before the break are dropped, as the UI library does
            line = 0.0f;
            line_empty = true;
        } else if (!line_empty) {
            out.append(blanks);
            line += pending_blanks;
        }
        if (unit.word_width > wrap_width) { // cut anywhere, at least one glyph on each line
            for (std::size_t g = unit.first; g < unit.words_end; ++g) {
                if (!line_empty && line + glyphs[g].advance > wrap_width) {
                    out.push_back('\n');
                    line = 0.0f;
                }
                out.append(bytes(g, g + 1));
                line += glyphs[g].advance;
                line_empty = false;
            }
        } else {
            out.append(bytes(unit.first, unit.words_end));
            line += unit.word_width;
            line_empty = false;
        }
        blanks = bytes(unit.words_end, unit.blanks_end);
        pending_blanks = unit.blank_width;
        if (unit.line_end) {
            out.push_back('\n');
            line = 0.0f;
            line_empty = true;
            blanks = {};
            pending_blanks = 0.0f;
        }
    }
    return out;
}

ImVec2 wrapped_size(std::string_view text, float wrap_width)
{
    const std::string wrapped = wrap_text(text, wrap_width);
    return ImGui::CalcTextSize(wrapped.data(), wrapped.data() + wrapped.size());
}

void coloured(ImU32 colour, const char* text)
{
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float wrap_pos = window->DC.TextWrapPos;
    if (wrap_pos < 0.0f) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%s", text);
        return;
    }
    const std::string wrapped = wrap_text(text, ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos));
    ImGui::PushTextWrapPos(-1.0f); // the lines are made: the library must not break them again
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%s", wrapped.c_str());
    ImGui::PopTextWrapPos();
}

std::string within_lines(std::string_view text, float wrap_width, int max_lines)
{
    constexpr std::string_view cut_mark = "...";
    const float room = ImGui::GetFontSize() * static_cast<float>(max_lines) + 0.5f;
    const auto height = [&](std::string_view shown) { return wrapped_size(shown, wrap_width).y; };
    const std::string wrapped = wrap_text(text, wrap_width);
    if (ImGui::CalcTextSize(wrapped.data(), wrapped.data() + wrapped.size()).y <= room) return std::string(text);
    // The cut lies within the start of the text that its first max_lines + 1 lines hold (a part of the next line's
    // first word with the mark may still fit): walked beside the wrapped text, whose breaks took the blanks before
    // them, so a long text is wrapped whole only once.
    std::size_t covered = 0;
    int lines = 1;
    for (std::size_t j = 0; covered < text.size() && j < wrapped.size(); ++j) {
        if (wrapped[j] != '\n') {
            ++covered;
            continue;
        }
        if (++lines > max_lines + 1) break;
        if (text[covered] == '\n') {
            ++covered;
            continue;
        }
        for (;;) { // the blanks the break dropped
            if (text.substr(covered, 1) == " " || text.substr(covered, 1) == "\t") {
                ++covered;
            } else if (text.substr(covered, 3) == "\xE3\x80\x80") {
                covered += 3;
            } else {
                break;
            }
        }
    }
    // The lines only grow with the length, so the longest start that fits is found by halving.
    std::size_t fits = 0;
    std::size_t too_long = std::min(text.size(), covered + 1);
    std::string shown;
    const auto inside_character = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    while (too_long - fits > 1) {
        // Only whole characters are tried: a cut one would read as another glyph, and could swallow the mark.
        std::size_t middle = fits + (too_long - fits) / 2;
        while (middle > fits && inside_character(middle)) --middle;
        if (middle == fits) {
            middle = fits + (too_long - fits) / 2;
            while (middle < too_long && inside_character(middle)) ++middle;
            if (middle == too_long) break;
        }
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
