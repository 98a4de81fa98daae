#pragma once
// Pieces the end screens of both modes share: the big title, the full bar, rows of buttons and the keyboard focus on
// a screen's primary button.

#include <imgui.h>

#include <initializer_list>
#include <string>

#include "ui/window_frame.hpp"
#include "ui/text_draw.hpp"

namespace end_screen {
inline constexpr float title_font = 1.6f * ui_text::base_font; // unscaled; the style's FontScaleMain applies K
} // namespace end_screen

void draw_end_title(const char* text, ImU32 colour);

// A full progress bar across the content, `gap` below the current line and `height` high (both already scaled);
// returns the bar's top.
float draw_full_bar(const FrameLayout& layout, float gap, float height, double time);

// When pending: the next item takes the keyboard focus with a visible cursor, so Enter or the gamepad's confirm
// button acts at once; pending is cleared.
void focus_next_if(bool& pending);

struct RowButton {
    const char* label;
    float width;
    bool primary = false;
    bool enabled = true;
};

// Buttons on one line, gap apart (scaled); the index of the one clicked in this frame, or -1.
int draw_button_row(std::initializer_list<RowButton> buttons, float height, float gap);

// Puts text on the clipboard; returns the line to show: that it was copied, or why not.
std::string copy_to_clipboard(const std::string& text);
