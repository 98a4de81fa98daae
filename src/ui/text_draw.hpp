#pragma once
// Text drawn at explicit pixel sizes, as the frame and the panels place it.

#include <imgui.h>

namespace ui_text {

inline constexpr float base_font = 20.0f; // fs = 20 x K: the one base text size of every screen

// Text at an explicit pixel size, never wrapped.
void draw(ImDrawList* list, float size, ImVec2 pos, ImU32 colour, const char* text);
float width(float size, const char* text);

// A line of layout text in one colour, wrapped at the current wrap position.
void coloured(ImU32 colour, const char* text);

} // namespace ui_text
