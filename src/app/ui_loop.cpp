#include "app/ui_loop.hpp"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <optional>
#include <string>

#include "app/app_window.hpp"
#include "app/launch_options.hpp"
#include "app/backdrop_cache.hpp"
#include "app/ui_style.hpp"
#include "app/window_metrics.hpp"
#include "monitor/monitor.hpp"
#include "platform/taskbar_progress.hpp"
#include "setup/setup_mode.hpp"
#include "ui/window_input.hpp"

namespace {

constexpr Sint32 event_wait_ms = 33; // an idle window still renders at least every 33 ms: animations keep moving
constexpr int screenshot_frame = 60;

bool is_quit_event(const SDL_Event& event)
{
    return event.type == SDL_EVENT_QUIT || event.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED;
}

// Waits up to one frame for events and hands all of them to the backend; what they ask of the mode goes to input
// (the drag state lasts from turn to turn, the rest is this turn's).
void pump_events(BackdropCache& backdrop, WindowInput& input)
{
    input.quit_requested = false;
    input.focus_gained = false;
    input.dropped.clear();
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, event_wait_ms) && !SDL_PollEvent(&event)) return;
    do {
        ImGui_ImplSDL3_ProcessEvent(&event);
        input.quit_requested = input.quit_requested || is_quit_event(event);
        switch (event.type) {
        case SDL_EVENT_RENDER_TARGETS_RESET:
        case SDL_EVENT_RENDER_DEVICE_RESET: forget_backdrop(backdrop); break;
        case SDL_EVENT_DROP_BEGIN:
        case SDL_EVENT_DROP_POSITION: input.dragging = true; break;
        case SDL_EVENT_DROP_COMPLETE: input.dragging = false; break;
        case SDL_EVENT_WINDOW_FOCUS_GAINED: input.focus_gained = true; break;
        case SDL_EVENT_DROP_FILE:
            if (event.drop.data != nullptr) input.dropped.emplace_back(event.drop.data); // SDL frees its copy
            break;
        default: break;
        }
    } while (SDL_PollEvent(&event));
}

void save_screenshot(SDL_Renderer* renderer, const std::string& path)
{
    SDL_Surface* frame = SDL_RenderReadPixels(renderer, nullptr);
    if (frame == nullptr) return;
    SDL_SaveBMP(frame, path.c_str());
    SDL_DestroySurface(frame);
}

// One turn of the loop for any mode that has the hooks.
template <class Mode>
bool turn(AppWindow& app, UiLoop& loop, Mode& mode)
{
    pump_events(loop.backdrop, loop.input);
    // A mode that stops here (a close request) ends with nothing more drawn, so nothing clicked in the same batch acts.
    if (!mode_update(mode, app.window, loop.input)) return false;
    const TaskbarShow show = mode_taskbar(mode);
    show_taskbar_progress(loop.taskbar, show.mark, show.fraction);
    if (!window_is_drawn(SDL_GetWindowFlags(app.window))) return true;

    int width = 0;
    int height = 0;
    SDL_GetWindowSize(app.window, &width, &height);
    const float ui_scale = compute_ui_scale(width, height, app.display_scale);
    apply_ui_scale(ui_scale);

    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    bool keep_running = mode_draw(mode, app.window, ui_scale);

    ImGui::Render();
    render_frame(app.renderer, loop.backdrop, ImGui::GetDrawData(), ui_scale);

    // The frame read back is the one just rendered, before it is presented; frames while the mode holds the
    // screenshot back (a running build in setup mode) do not count.
    if (loop.screenshot_path && !mode_holds_screenshot(mode) && ++loop.screenshot_frames == screenshot_frame) {
        save_screenshot(app.renderer, *loop.screenshot_path);
        keep_running = false;
    }
    SDL_RenderPresent(app.renderer);
    return keep_running;
}

template <class Mode>
void finish(UiLoop& loop, Mode& mode)
{
    mode_shutdown(mode);
    close_taskbar_progress(loop.taskbar);
    destroy_backdrop(loop.backdrop);
    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
}

template <class Mode>
int run_frames(AppWindow& app, const LaunchSettings& settings, Mode& mode)
{
    UiLoop loop = start_ui(app, settings);
    while (turn(app, loop, mode)) {
    }
    finish(loop, mode);
    return 0;
}

} // namespace

UiLoop start_ui(AppWindow& app, const LaunchSettings& settings)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    configure_imgui(app.display_scale);
    ImGui_ImplSDL3_InitForSDLRenderer(app.window, app.renderer);
    ImGui_ImplSDLRenderer3_Init(app.renderer);

    UiLoop loop;
    loop.screenshot_path = settings.screenshot_path;
    loop.backdrop = make_backdrop_cache(settings.backdrop_cache);
    // The window is shown by now, so its taskbar button exists (Windows only; elsewhere nothing happens).
    loop.taskbar = open_taskbar_progress(
        SDL_GetPointerProperty(SDL_GetWindowProperties(app.window), SDL_PROP_WINDOW_WIN32_HWND_POINTER, nullptr));
    return loop;
}

bool ui_turn(AppWindow& app, UiLoop& loop, MonitorState& monitor)
{
    return turn(app, loop, monitor);
}

bool ui_turn(AppWindow& app, UiLoop& loop, SetupState& setup)
{
    return turn(app, loop, setup);
}

void finish_ui(UiLoop& loop, MonitorState& monitor)
{
    finish(loop, monitor);
}

void finish_ui(UiLoop& loop, SetupState& setup)
{
    finish(loop, setup);
}

int run_ui(AppWindow& app, const LaunchSettings& settings, MonitorState& monitor)
{
    return run_frames(app, settings, monitor);
}

int run_ui(AppWindow& app, const LaunchSettings& settings, SetupState& setup)
{
    return run_frames(app, settings, setup);
}
