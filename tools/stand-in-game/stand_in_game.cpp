// cft-stand-in-game: what the demo's simulated build puts where the real build puts the game (Jogar no PC/cft.exe),
// so that Play, the game folder and the desktop shortcut have something to open. A window that says what it is and
// closes on any key, a click or the close button. Not part of the product.
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cstdio>

namespace {

constexpr int window_width = 640;
constexpr int window_height = 360;
constexpr float text_scale = 2.0f;

constexpr const char* lines[] = {
    "Crown Forge Tactics",
    "",
    "This window stands in for the game.",
    "The demo's build is simulated;",
    "the port's build script makes",
    "the real cft.exe here.",
    "",
    "Press any key to close.",
};

} // namespace

int main(int, char**)
{
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "cft-stand-in-game: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (!SDL_CreateWindowAndRenderer("Crown Forge Tactics - stand-in", window_width, window_height, 0, &window,
                                     &renderer)) {
        std::fprintf(stderr, "cft-stand-in-game: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderScale(renderer, text_scale, text_scale);
    SDL_SetRenderVSync(renderer, 1);

    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_EVENT_QUIT || event.type == SDL_EVENT_KEY_DOWN ||
                event.type == SDL_EVENT_MOUSE_BUTTON_DOWN)
                running = false;
        }
        SDL_SetRenderDrawColor(renderer, 9, 18, 42, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 224, 190, 96, 255);
        float y = 24.0f;
        for (const char* line : lines) {
            SDL_RenderDebugText(renderer, 16.0f, y, line);
            y += 14.0f;
        }
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
