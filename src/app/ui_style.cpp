#include "app/ui_style.hpp"

#include <imgui.h>

#include <cstddef>

extern const unsigned char roboto_medium_ttf[];
extern const std::size_t roboto_medium_ttf_size;

namespace {

constexpr float base_font_size = 20.0f;

struct ColourOverride {
    ImGuiCol slot;
    ImU32 colour;
};

constexpr ColourOverride colour_overrides[] = {
    {ImGuiCol_NavCursor, 0xFF92DEF6},        // light gold keyboard-focus frame
    {ImGuiCol_PopupBg, 0xFA3E1C0E},          // near-opaque deep blue popups
    {ImGuiCol_ModalWindowDimBg, 0xA0140804}, // dark dimming behind modal popups
    {ImGuiCol_TitleBgActive, 0xFF5C2C18},    // dark blue active title bar
};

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
                                   static_cast<int>(roboto_medium_ttf_size), base_font_size, &font_config);

    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.FontSizeBase = base_font_size;
    style.FrameRounding = 4.0f;
    style.FramePadding = ImVec2(16.0f, 10.0f);
    style.ItemSpacing = ImVec2(12.0f, 10.0f);
    style.WindowPadding = ImVec2(0.0f, 0.0f);
    style.PopupRounding = 6.0f;
    for (const ColourOverride& entry : colour_overrides)
        style.Colors[entry.slot] = ImGui::ColorConvertU32ToFloat4(entry.colour);
    style.ScaleAllSizes(display_scale);
}
