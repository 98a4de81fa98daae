// The baseline of the monitor load benchmark (run.sh): the same SDL start-up, window, renderer, Dear ImGui backends
// and frame loop as the application, drawing nothing, so that whatever the monitor costs beyond it is its own work.
// Usage: bench_bare_loop <seconds>. Ends after that many seconds, or earlier on a quit event (SIGINT, SIGTERM).

#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int window_width = 1120;
constexpr int window_height = 700;
constexpr Sint32 event_wait_ms = 33; // as the application: an idle window still renders every 33 ms
constexpr SDL_Color clear_colour{9, 18, 42, 255};
constexpr unsigned long max_seconds = 24ul * 3600ul;

// A whole number of seconds from 1 to a day, nothing else.
bool parse_seconds(const char* text, Uint64& seconds)
{
    if (text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value == 0 || value > max_seconds) return false;
    seconds = value;
    return true;
}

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

int fail(const char* what)
{
    std::fprintf(stderr, "bench_bare_loop: %s: %s\n", what, SDL_GetError());
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    Uint64 seconds = 0;
    if (argc != 2 || !parse_seconds(argv[1], seconds)) {
        std::fprintf(stderr, "usage: bench_bare_loop <seconds, 1 to %lu>\n", max_seconds);
        return 2;
    }

    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD | SDL_INIT_EVENTS)) return fail("SDL_Init");
    SDL_Window* window =
        SDL_CreateWindow("bench_bare_loop", window_width, window_height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return fail("SDL_CreateWindow");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    if (renderer == nullptr) return fail("SDL_CreateRenderer");
    SDL_SetRenderVSync(renderer, 1);
    SDL_ShowWindow(window);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
    ImGui_ImplSDLRenderer3_Init(renderer);

    // The frame count goes to standard error so that run.sh can show the frame rate beside the CPU time.
    const Uint64 start_ms = SDL_GetTicks();
    const Uint64 end_ms = start_ms + seconds * 1000;
    Uint64 frames = 0;
    bool keep_running = true;
    while (keep_running) {
        const bool quit_requested = pump_events();

        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui_ImplSDL3_NewFrame();
        ImGui::NewFrame();
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, clear_colour.r, clear_colour.g, clear_colour.b, clear_colour.a);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);
        SDL_RenderPresent(renderer);
        ++frames;

        keep_running = !quit_requested && SDL_GetTicks() < end_ms;
    }
    const double elapsed = static_cast<double>(SDL_GetTicks() - start_ms) / 1000.0;
    std::fprintf(stderr, "bench_bare_loop: %llu frames in %.2f s (renderer %s)\n",
                 static_cast<unsigned long long>(frames), elapsed, SDL_GetRendererName(renderer));

    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
