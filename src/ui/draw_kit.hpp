#pragma once
// The custom-drawn widgets of both modes: card, animated progress bar, emblem, themed buttons and rows of them, diamond
// markers, and the keyboard focus on a screen's primary button. They draw into the draw list the caller passes and
// keep no state between frames.

#include <imgui.h>

#include <initializer_list>
#include <span>

// A card is its fill, which depends only on the layout (the window frame draws it with the backdrop), and its frame:
// the border in the given colour and the gold corner ticks.
void draw_card_fill(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, float scale);
void draw_card_frame(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, float scale, ImU32 border);
// A gold wash and a second, wider gold border over a card: where dropped files will land.
void draw_card_highlight(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, float scale);
// fraction < 0 draws the indeterminate sweep; time is ImGui::GetTime().
void draw_progress_bar(ImDrawList* list, ImVec2 p_min, ImVec2 p_max, double fraction, double time, float scale);
void draw_emblem(ImDrawList* list, ImVec2 centre, float size, float alpha);
// True on the frame the button was clicked, and only when enabled.
bool draw_button(const char* label, ImVec2 size, bool primary, bool enabled);
void draw_diamond(ImDrawList* list, ImVec2 centre, float half, ImU32 colour);
void draw_diamond_outline(ImDrawList* list, ImVec2 centre, float half, ImU32 colour, float thickness);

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
int draw_button_row(std::span<const RowButton> buttons, float height, float gap);
int draw_button_row(std::initializer_list<RowButton> buttons, float height, float gap);

// The colour with its alpha multiplied by alpha (0..1), as the library converts it.
ImU32 scale_alpha(ImU32 colour, float alpha);
