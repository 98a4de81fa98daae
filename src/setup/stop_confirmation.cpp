// "Stop the build?": asked when the window is closed during a build.
#include <imgui.h>

#include "text/texts.hpp"
#include "setup/screens.hpp"
#include "setup/setup_state.hpp"
#include "ui/draw_kit.hpp"
#include "ui/palette.hpp"

namespace {

// In units of K.
namespace prompt_layout {
constexpr float gap = 8.0f;
constexpr float button_width = 220.0f;
constexpr float button_height = 48.0f;
constexpr float button_gap = 16.0f;
constexpr ImVec2 padding(24.0f, 18.0f); // the frame's style has none; a dialog needs some
} // namespace prompt_layout


} // namespace

bool draw_stop_confirmation(SetupState& state, float scale)
{
    using namespace prompt_layout;
    const float k = scale;
    const bool building = state.view.screen == SetupScreen::Building;
    if (state.view.stop_prompt && building) ImGui::OpenPopup(tr(TextId::stop_title));
    state.view.stop_prompt = false;
    bool stop_and_close = false;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding.x * k, padding.y * k));
    const bool open = ImGui::BeginPopupModal(tr(TextId::stop_title), nullptr,
                                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    if (open && !building) { // the build ended while the question was up: there is nothing left to stop
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return false;
    }
    if (open) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(palette::text_bright), "%s", tr(TextId::stop_text));
        ImGui::Dummy(ImVec2(0.0f, gap * k));
        bool focus = ImGui::IsWindowAppearing(); // Enter keeps building
        focus_next_if(focus);
        switch (draw_button_row({{tr(TextId::button_keep_building), button_width * k, true},
                                 {tr(TextId::button_stop_and_close), button_width * k}},
                                button_height * k, button_gap * k)) {
        case 0: ImGui::CloseCurrentPopup(); break;
        case 1: stop_and_close = true; break;
        default: break;
        }
        ImGui::EndPopup();
    }
    return stop_and_close;
}
