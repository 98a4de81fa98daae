// The UI library's set-up after the real call: navigation, no settings file, no asserting error recovery, the style's
// sizes at the display scale (then at each frame's UI scale) and the colour overrides.
#include "app/ui_style.hpp"

#include <imgui.h>

#include <gtest/gtest.h>

namespace {

TEST(UiStyle, ConfiguresTheLibraryForThisProgram)
{
    ImGui::CreateContext();
    configure_imgui(1.5f);
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard);
    EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad);
    EXPECT_EQ(io.IniFilename, nullptr) << "no settings file of the UI library";
    EXPECT_FALSE(io.ConfigErrorRecoveryEnableAssert);
    EXPECT_FALSE(io.ConfigErrorRecoveryEnableTooltip);
    ASSERT_EQ(io.Fonts->Fonts.Size, 1) << "one font: the embedded Roboto Medium";

    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_FLOAT_EQ(style.FontSizeBase, 20.0f);
    EXPECT_FLOAT_EQ(style.FramePadding.x, 16.0f * 1.5f);
    EXPECT_FLOAT_EQ(style.FramePadding.y, 10.0f * 1.5f);
    EXPECT_FLOAT_EQ(style.ItemSpacing.x, 12.0f * 1.5f);
    EXPECT_FLOAT_EQ(style.ItemSpacing.y, 10.0f * 1.5f);
    EXPECT_FLOAT_EQ(style.FrameRounding, 4.0f * 1.5f);
    EXPECT_FLOAT_EQ(style.PopupRounding, 6.0f * 1.5f);
    EXPECT_FLOAT_EQ(style.WindowPadding.x, 0.0f);
    const struct {
        ImGuiCol slot;
        ImU32 colour;
    } overrides[] = {{ImGuiCol_NavCursor, 0xFF92DEF6},
                     {ImGuiCol_PopupBg, 0xFA3E1C0E},
                     {ImGuiCol_ModalWindowDimBg, 0xA0140804},
                     {ImGuiCol_TitleBgActive, 0xFF5C2C18},
                     {ImGuiCol_Header, 0xFF5C2C18},
                     {ImGuiCol_HeaderHovered, 0xFF7A3E24},
                     {ImGuiCol_HeaderActive, 0xFF965030}};
    for (const auto& o : overrides)
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[o.slot]), o.colour) << ImGui::GetStyleColorName(o.slot);

    // Each frame's scale replaces the last, never compounds it; the fonts follow it too.
    for (const float scale : {0.75f, 2.0f, 1.0f}) {
        apply_ui_scale(scale);
        EXPECT_FLOAT_EQ(style.FramePadding.x, 16.0f * scale) << scale;
        EXPECT_FLOAT_EQ(style.ItemSpacing.y, static_cast<float>(static_cast<int>(10.0f * scale))) << scale;
        EXPECT_FLOAT_EQ(style.FontScaleMain, scale) << scale;
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_PopupBg]), 0xFA3E1C0Eu) << scale;
    }
    ImGui::DestroyContext();
}

} // namespace
