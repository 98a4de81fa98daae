#pragma once
// The end screens of both modes, drawn by one function: a build that is ready (title, one line, the full bar, a row of
// three buttons) and one that stopped or vanished (title, the reason, hint lines, rows of buttons). Each mode brings
// its texts and its own table of sizes; what it adds below (notices, its own lines) it draws after.

#include <imgui.h>

#include <array>
#include <string>
#include <vector>

#include "ui/draw_kit.hpp"
#include "ui/text_draw.hpp"
#include "ui/window_frame.hpp"

namespace end_screen {
inline constexpr float title_font = 1.6f * ui_text::base_font; // unscaled; the style's FontScaleMain applies K
} // namespace end_screen

// One button of the ready row: at most width (K), and at most share of the row's room; share 0 (the last button)
// takes what the others leave.
struct EndButtonSize {
    float width = 0.0f;
    float share = 0.0f;
};

// One mode's sizes, in units of K.
struct EndScreenLayout {
    float bar_gap = 0.0f;
    float bar_height = 0.0f;
    float buttons_below_bar = 0.0f;
    float button_height = 0.0f; // the ready row
    float button_gap = 0.0f;    // between the buttons of a row
    std::array<EndButtonSize, 3> ready_buttons{};
    float failure_gap = 0.0f;            // from the last hint line to the first row, and between rows
    float failure_button_height = 0.0f;
    int reason_lines = 3; // a longer reason is cut there: the buttons keep their place
};

struct EndButton {
    const char* label = "";
    float width = 0.0f; // K; on the failure rows the widths narrow alike when the first row does not fit
    bool primary = false;
    bool enabled = true;
};

struct ReadyScreen {
    const char* title = "";
    std::string text; // muted, under the title
    std::array<EndButton, 3> buttons{}; // the widths come from the layout
};

struct FailureScreen {
    const char* title = "";
    std::string reason;              // bright, cut to the layout's reason_lines
    std::vector<std::string> hints;  // muted lines under the reason
    std::vector<std::vector<EndButton>> rows;
};

void draw_end_title(const char* text, ImU32 colour);

// A full progress bar across the content, `gap` below the current line and `height` high (both already scaled);
// returns the bar's top.
float draw_full_bar(const FrameLayout& layout, float gap, float height, double time);

// Each returns the index of the button clicked in this frame (counted across the rows), or -1. When focus is set,
// the first button takes the keyboard focus and focus is cleared.
int draw_end_screen(const ReadyScreen& screen, const EndScreenLayout& sizes, const FrameLayout& layout, double time,
                    bool& focus);
int draw_end_screen(const FailureScreen& screen, const EndScreenLayout& sizes, const FrameLayout& layout, bool& focus);
