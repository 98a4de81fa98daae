#pragma once
// Pieces the end screens of both modes share: the big title and the full bar.

#include <imgui.h>

#include "ui/window_frame.hpp"
#include "ui/text_draw.hpp"

namespace end_screen {
inline constexpr float title_font = 1.6f * ui_text::base_font; // unscaled; the style's FontScaleMain applies K
} // namespace end_screen

void draw_end_title(const char* text, ImU32 colour);

// A full progress bar across the content, `gap` below the current line and `height` high (both already scaled);
// returns the bar's top.
float draw_full_bar(const FrameLayout& layout, float gap, float height, double time);
