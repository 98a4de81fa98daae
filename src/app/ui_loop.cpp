#include "app/ui_loop.hpp"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/ui_style.hpp"
#include "app/window_metrics.hpp"
#include "monitor/monitor.hpp"
#include "setup/setup_mode.hpp"

namespace {

constexpr Sint32 event_wait_ms = 33; // an idle window still renders at least every 33 ms: animations keep moving
constexpr int screenshot_frame = 60;
constexpr SDL_Color clear_colour{9, 18, 42, 255};

bool is_quit_event(const SDL_Event& event)
{
    return event.type == SDL_EVENT_QUIT || event.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED;
}

// Waits up to one frame for events and hands all of them to the backend; true when one asked to quit.
bool pump_events()
{
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, event_wait_ms) && !SDL_PollEvent(&event)) return false;
    bool quit = false;
    do {
        ImGui_ImplSDL3_ProcessEvent(&event);
        quit = quit || is_quit_event(event);
    } while (SDL_PollEvent(&event));
    return quit;
}

void save_screenshot(SDL_Renderer* renderer, const std::string& path)
{
    SDL_Surface* frame = SDL_RenderReadPixels(renderer, nullptr);
    if (frame == nullptr) return;
    SDL_SaveBMP(frame, path.c_str());
    SDL_DestroySurface(frame);
}

} // namespace

int run_ui(SDL_Window* window, SDL_Renderer* renderer, float display_scale, AppMode mode, const LaunchOptions& options,
           SetupState& setup)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    configure_imgui(display_scale);
    ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
    ImGui_ImplSDLRenderer3_Init(renderer);

    std::optional<std::string> screenshot_path;
    if (const char* path = std::getenv("CFT_BUILD_UI_SCREENSHOT")) screenshot_path = path;
    int screenshot_frames = 0;

    std::optional<MonitorState> monitor;
    if (mode == AppMode::BuildMonitor) monitor = make_monitor_state(options.events_path, options.watched_pid);

    bool keep_running = true;
    while (keep_running) {
        const bool quit_requested = pump_events();
        if (monitor) poll_monitor(*monitor, window);

        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        const float ui_scale = compute_ui_scale(width, height, display_scale);
        ImGui::GetStyle().FontScaleMain = ui_scale;

        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        if (monitor) {
            draw_monitor(*monitor, ui_scale, ImGui::GetTime());
            keep_running = !quit_requested && !monitor->close_requested;
        } else {
            keep_running = setup_frame(setup, window, ui_scale, quit_requested);
        }

        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, clear_colour.r, clear_colour.g, clear_colour.b, clear_colour.a);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);

        // The frame read back is the one just rendered, before it is presented; frames of a running build in
        // setup mode do not count.
        if (screenshot_path && (monitor || !is_building(setup)) && ++screenshot_frames == screenshot_frame) {
            save_screenshot(renderer, *screenshot_path);
            keep_running = false;
        }
        SDL_RenderPresent(renderer);
    }

    if (!monitor) setup_shutdown(setup);
    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
