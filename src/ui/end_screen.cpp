#include "ui/end_screen.hpp"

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
