/*
 * Plain arithmetic and flag tests behind the window's size and UI scale; nothing here keeps state,
 * so results depend only on the arguments and the window_metrics constants.
 */
#include "app/window_metrics.hpp"

#include <SDL3/SDL_stdinc.h>

#include <algorithm>

float clamp_display_scale(float measured)
{
    // NaN (a failed query reports 0, but be safe) falls to the minimum too.
    if (!(measured >= window_metrics.display_scale_min)) return window_metrics.display_scale_min;
    return std::min(measured, window_metrics.display_scale_max);
}

WindowSize fitted_window_size(float display_scale, int usable_width, int usable_height)
{
    const float scaled_w = static_cast<float>(window_metrics.base_width) * display_scale;
    const float scaled_h = static_cast<float>(window_metrics.base_height) * display_scale;
    const float usable_w = static_cast<float>(usable_width) * window_metrics.usable_width_share;
    const float usable_h = static_cast<float>(usable_height) * window_metrics.usable_height_share;
    // Each side is capped on its own, so the shape may change: scale 2 on a usable 1920 x 1080
    // wants 2240 x 1400 and gets 1824 x 993, fractions dropped.
    return {std::min(static_cast<int>(scaled_w), static_cast<int>(usable_w)),
            std::min(static_cast<int>(scaled_h), static_cast<int>(usable_h))};
}

float smallest_ui_scale()
{
    // Width decides: 720 / 1120 is about 0.643, 460 / 700 about 0.657.
    return std::min(static_cast<float>(window_metrics.min_width) / static_cast<float>(window_metrics.base_width),
                    static_cast<float>(window_metrics.min_height) / static_cast<float>(window_metrics.base_height));
}

float compute_ui_scale(int window_width, int window_height, float display_scale)
{
    const float fit = std::min(static_cast<float>(window_width) / static_cast<float>(window_metrics.base_width),
                               static_cast<float>(window_height) / static_cast<float>(window_metrics.base_height));
    // std::clamp needs its bounds in order; a display scale from clamp_display_scale is at least
    // 1, so the upper one is at least 2.
    return std::clamp(fit, smallest_ui_scale(), window_metrics.ui_ratio_max * display_scale);
}

bool is_gamescope(const char* xdg_current_desktop, const char* gamescope_wayland_display)
{
    if (gamescope_wayland_display != nullptr) return true; // set at all, even empty
    // The whole value must match, ignoring case; a longer list containing the name does not.
    return xdg_current_desktop != nullptr && SDL_strcasecmp(xdg_current_desktop, "gamescope") == 0;
}

bool window_is_drawn(SDL_WindowFlags flags)
{
    // Any one of these flags is enough to stop drawing.
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN | SDL_WINDOW_OCCLUDED)) == 0;
}
