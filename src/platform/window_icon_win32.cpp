#include "platform/window_icon.hpp"

// SDL registers its window class with the executable's first icon group (app.rc), so the window, the taskbar and
// Explorer all show that icon already.

SDL_Surface* load_window_icon()
{
    return nullptr;
}

void set_window_icon(SDL_Window*) {}
