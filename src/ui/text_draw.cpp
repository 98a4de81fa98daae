#include "ui/text_draw.hpp"

#include <cfloat>

namespace ui_text {

void draw(ImDrawList* list, float size, ImVec2 pos, ImU32 colour, const char* text)
{
    list->AddText(ImGui::GetFont(), size, pos, colour, text);
}

float width(float size, const char* text)
{
    return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
}

void coloured(ImU32 colour, const char* text)
{
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%s", text);
}

} // namespace ui_text
