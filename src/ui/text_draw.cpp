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

} // namespace ui_text
