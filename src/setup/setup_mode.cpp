#include "setup/setup_mode.hpp"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <imgui.h>

#include "platform/com.hpp"
#include "platform/dialog_helpers.hpp"
#include "platform/utf8_path.hpp"
#include "progress/build_clock.hpp"
#include "text/texts.hpp"
#include "setup/build_flow.hpp"
#include "setup/check_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/join_flow.hpp"
#include "setup/screens.hpp"
#include "ui/window_frame.hpp"

namespace {


} // namespace

FrameOptions setup_frame_options(const SetupState& state, double now)
{
    FrameOptions options;
    options.subtitle = tr(TextId::setup_subtitle);
    options.header_note = state.places.release;
    if (state.view.screen == SetupScreen::Building && state.follower.model.started)
        options.header_note = elapsed_note(state.follower.model, now, ElapsedUntil::Now);
    options.show_steps = true;
    options.alert = state.view.screen == SetupScreen::Stopped;
    options.highlight = state.view.drag_over;
    return options;
}

std::string setup_footer(const SetupState& state)
{
    if (state.view.screen != SetupScreen::Building) return tr(TextId::setup_footer_idle);
    // The log's place as this system writes paths.
    return tr_format(TextId::setup_footer_building, {native_separators(log_path_in_setup_folder())});
}

bool setup_update(SetupState& state, SDL_Window* window, const WindowInput& input)
{
    // Outside a build a close request ends the program before anything else of this turn is done.
    if (input.quit_requested && state.view.screen != SetupScreen::Building) return false;
    state.startup_rest.turns_begun = true;
    if (take_folder_search(state)) continue_startup(state); // first: before a pick may start another search
    poll_content_check(state);
    poll_part_join(state);
    take_picker_result(state);
    const bool files_screen = state.view.screen == SetupScreen::Files;
    state.view.drag_over = files_screen && input.dragging;
    if (files_screen && !input.dropped.empty()) apply_drops(state, input.dropped);
    const double now = static_cast<double>(SDL_GetTicks()) / 1000.0;
    if (state.view.screen == SetupScreen::Files) // also for a window that is not drawn
        follow_chosen_files(state, now, input.focus_gained);
    follow_startup_build(state, now);
    poll_build_start(state, now);
    poll_check_start(state, now);
    poll_join_start(state, now);
    follow_build_holders(state, now);
    if (state.view.screen == SetupScreen::Building) poll_build(state, window, now);
    if (state.view.close_when_ended && state.view.screen != SetupScreen::Building) return false;
    if (!input.quit_requested) return true;
    if (state.view.screen != SetupScreen::Building) return false; // nothing runs: close at once
    if (build_ending(state.run)) { // cancelled, or its end seen: nothing is left to ask
        state.view.close_when_ended = true;
        return true;
    }
    state.view.stop_prompt = true;
    // The question must be seen to be answered.
    if (window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(window);
    return true;
}

bool activation_counts(double since, double time)
{
    if (time - since >= click_settle_seconds) return true;
    return !ImGui::IsMouseReleased(ImGuiMouseButton_Left); // buttons act on the mouse's release
}

bool screen_settled(const SetupView& view, double time)
{
    return activation_counts(view.drawn_since, time);
}

bool draw_setup(SetupState& state, SDL_Window* window, float scale)
{
    const FrameLayout layout =
        begin_window_frame(state.follower.model, scale, setup_frame_options(state, wall_clock_now()));
    const double time = ImGui::GetTime();
    if (state.view.drawn_screen != state.view.screen) {
        if (state.view.drawn_screen) state.view.drawn_since = time; // the first screen takes clicks at once
        state.view.drawn_screen = state.view.screen;
    }
    switch (state.view.screen) { // a button that changes the screen changes the content from the next frame on
    case SetupScreen::Files: draw_files_screen(state, layout, window); break;
    case SetupScreen::Building: draw_building_screen(state, layout, time); break;
    case SetupScreen::Ready: draw_ready_screen(state, layout, time); break;
    case SetupScreen::Stopped: draw_stopped_screen(state, layout); break;
    }
    end_main_content();
    const bool stop_and_close = draw_stop_confirmation(state, scale);
    end_window_frame(layout, setup_footer(state).c_str());
    return !stop_and_close;
}

void setup_shutdown(SetupState& state)
{
    end_dialog_helpers(); // a dialog left open (zenity may ignore a polite end) must not outlive the window
    close_build_handles(state.run); // a running build is ended with everything it started
    end_search(state.search);
    end_look(state.looks.run); // one blocked on a file system that stopped answering is left behind
    finish_content_checks(state); // the record written whole, a running check stopped
    leave_part_join(state.joins.run); // a stop; a worker still in a read is left, its temporary goes at the next join
    com_uninitialize_thread();
}
