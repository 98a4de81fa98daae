#include "app/ui_style.hpp"

#include <imgui.h>

#include <cstddef>

#include "ui/palette.hpp"
#include "ui/text_draw.hpp"

extern const unsigned char roboto_medium_ttf[];
extern const std::size_t roboto_medium_ttf_size;

namespace {

struct ColourOverride {
    ImGuiCol slot;
    ImU32 colour;
};

// Slots not listed here keep the colour StyleColorsDark gave them.
constexpr ColourOverride colour_overrides[] = {
    {ImGuiCol_NavCursor, palette::nav_cursor},
    {ImGuiCol_PopupBg, palette::popup_fill},
    {ImGuiCol_ModalWindowDimBg, palette::modal_dim},
    {ImGuiCol_TitleBgActive, palette::popup_title},
    {ImGuiCol_Header, palette::list_selected},
    {ImGuiCol_HeaderHovered, palette::list_hovered},
    {ImGuiCol_HeaderActive, palette::list_pressed},
};

// The style at UI scale 1: every size in pixels of the base layout.
ImGuiStyle base_style()
{
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    style.FontSizeBase = ui_text::base_font;
    style.FrameRounding = 4.0f;
    style.FramePadding = ImVec2(16.0f, 10.0f);
    style.ItemSpacing = ImVec2(12.0f, 10.0f);
    style.WindowPadding = ImVec2(0.0f, 0.0f);
    style.PopupRounding = 6.0f;
    for (const ColourOverride& entry : colour_overrides)
        style.Colors[entry.slot] = ImGui::ColorConvertU32ToFloat4(entry.colour);
    return style;
}

void set_style(float ui_scale)
{
    ImGuiStyle style = base_style();
    style.ScaleAllSizes(ui_scale);
    style.FontScaleMain = ui_scale;
    ImGui::GetStyle() = style;
}

} // namespace

void configure_imgui(float display_scale)
{
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    io.ConfigErrorRecoveryEnableAssert = false;
    io.ConfigErrorRecoveryEnableTooltip = false;

    // The bytes live in the executable's read-only data; the atlas must neither own nor free them.
    ImFontConfig font_config;
    font_config.FontDataOwnedByAtlas = false;
    io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(roboto_medium_ttf),
                                   static_cast<int>(roboto_medium_ttf_size), ui_text::base_font, &font_config);

    set_style(display_scale); // until the first frame sets it from the window's size
}

void apply_ui_scale(float ui_scale)
{
    if (ImGui::GetStyle().FontScaleMain != ui_scale) set_style(ui_scale); // made anew only when the scale changes
}
