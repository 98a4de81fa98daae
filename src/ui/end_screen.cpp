#include "ui/end_screen.hpp"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_error.h>

#include "progress/failure_report.hpp"
#include "ui/draw_kit.hpp"

void draw_end_title(const char* text, ImU32 colour)
{
    ImGui::PushFont(nullptr, end_screen::title_font);
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%s", text);
    ImGui::PopFont();
}

float draw_full_bar(const FrameLayout& layout, float gap, float height, double time)
{
    const float y = ImGui::GetCursorScreenPos().y + gap;
    draw_progress_bar(ImGui::GetWindowDrawList(), ImVec2(layout.content_x, y),
                      ImVec2(layout.content_x + layout.content_width, y + height), 1.0, time, layout.scale);
    return y;
}

void focus_next_if(bool& pending)
{
    if (!pending) return;
    ImGui::SetKeyboardFocusHere();
    // The focus API leaves the navigation cursor hidden, and a hidden cursor ignores Enter: show it.
    ImGui::SetNavCursorVisible(true);
    pending = false;
}

int draw_button_row(std::initializer_list<RowButton> buttons, float height, float gap)
{
    int clicked = -1;
    int index = 0;
    for (const RowButton& button : buttons) {
        if (index > 0) ImGui::SameLine(0.0f, gap);
        if (draw_button(button.label, ImVec2(button.width, height), button.primary, button.enabled)) clicked = index;
        ++index;
    }
    return clicked;
}

std::string copy_to_clipboard(const std::string& text)
{
    if (SDL_SetClipboardText(text.c_str())) return copied_text;
    return std::string("Could not copy the details: ") + SDL_GetError();
}
