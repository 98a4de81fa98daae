#include "platform/window_icon.hpp"

#include <cstddef>

// The 256 px emblem as a 32-bit BMP with alpha, drawn during the build (assets/CMakeLists.txt) and embedded.
extern const unsigned char app_icon_bmp[];
extern const std::size_t app_icon_bmp_size;

SDL_Surface* load_window_icon()
{
    return SDL_LoadBMP_IO(SDL_IOFromConstMem(app_icon_bmp, app_icon_bmp_size), true);
}

void set_window_icon(SDL_Window* window)
{
    SDL_Surface* icon = load_window_icon();
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_DestroySurface(icon);
}
