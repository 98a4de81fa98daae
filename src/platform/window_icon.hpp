#pragma once
// The program's icon on its window.

#include <SDL3/SDL.h>

// The window icon as a new surface (the caller destroys it), or null where the platform supplies the icon itself.
SDL_Surface* load_window_icon();

// Sets the emblem as the window's icon. Failures are ignored: the window then keeps the desktop's default icon.
void set_window_icon(SDL_Window* window);
