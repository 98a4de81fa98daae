#pragma once
// Window size and UI scale: the layout is designed for 1120 x 700 and scales with the window and the display.

#include <SDL3/SDL_video.h>

struct WindowMetrics {
    int base_width = 1120;
    int base_height = 700;
    int min_width = 720;
    int min_height = 460;
    float usable_width_share = 0.95f;
    float usable_height_share = 0.92f;
    float display_scale_min = 1.0f;
    float display_scale_max = 3.0f;
    float ui_ratio_max = 2.0f; // times the display scale
};

inline constexpr WindowMetrics window_metrics{};

struct WindowSize {
    int width;
    int height;
};

float clamp_display_scale(float measured);

// The start-up size: the base size times the display scale, kept inside the display's usable area.
WindowSize fitted_window_size(float display_scale, int usable_width, int usable_height);

// The UI scale at which the base layout just fits the smallest window: no window setup allows is too small for it.
float smallest_ui_scale();

// Recomputed every frame from the window size: the scale at which the base layout fits the window (the smaller ratio
// wins), at most ui_ratio_max times the display scale, and never below smallest_ui_scale. A floor that is a multiple of
// the display scale would draw a layout larger than a small window on a high-density display.
float compute_ui_scale(int window_width, int window_height, float display_scale);

// gamescope (the Steam Deck's compositor) gets a full-screen window. Either argument may be null (unset).
bool is_gamescope(const char* xdg_current_desktop, const char* gamescope_wayland_display);

// Whether a frame drawn now could be seen. A minimized, hidden or fully covered window draws nothing: where the renderer
// is software (a VM, a remote desktop) each frame costs real CPU that the build could use.
bool window_is_drawn(SDL_WindowFlags flags);
