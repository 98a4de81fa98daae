#pragma once
// Text drawn at explicit pixel sizes, as the frame and the panels place it.

#include <imgui.h>

#include <string>
#include <string_view>

namespace ui_text {

inline constexpr float base_font = 20.0f; // fs = 20 x K: the one base text size of every screen

// Text at an explicit pixel size, never wrapped.
void draw(ImDrawList* list, float size, ImVec2 pos, ImU32 colour, const char* text);
float width(float size, const char* text);

// The text with a line feed wherever it wraps at wrap_width in the current font: between words, and after punctuation
// as the UI library breaks, but never inside a number ("14.0", "1,234") nor at a no-break space ("14.0 GB").
std::string wrap_text(std::string_view text, float wrap_width);
// The size of the text so wrapped.
ImVec2 wrapped_size(std::string_view text, float wrap_width);

// A line of layout text in one colour, wrapped (as wrap_text wraps) at the current wrap position.
void coloured(ImU32 colour, const char* text);

// The text as it fits in at most max_lines lines wrapped at wrap_width in the current font: whole when it does, else
// its longest start that does with "..." after it, never cut inside a character. For texts from outside (a reason the
// script gave) that must not push a screen's buttons away.
std::string within_lines(std::string_view text, float wrap_width, int max_lines);

} // namespace ui_text
