#include "app/window_metrics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN must become 1: it fails ordinary comparisons, so a plain clamp could hand it on.
TEST(DisplayScale, IsClampedToOneToThree)
{
    const struct {
        float measured;
        float expected;
    } cases[] = {{0.75f, 1.0f},
                 {0.0f, 1.0f},
                 {1.0f, 1.0f},
                 {1.5f, 1.5f},
                 {3.0f, 3.0f},
                 {3.5f, 3.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(clamp_display_scale(c.measured), c.expected) << c.measured;
}

TEST(FittedWindowSize, KeepsInsideTheUsableArea)
{
    // The wanted size is 1120 x 700 times the scale, limited to 95% of the usable width and 92% of
    // its height. At 1.5 on 1920 x 1040 that is 1680 x 1050 against 1824 x 956.8, so the height is
    // cut to 956.
    const struct {
        float scale;
        int usable_w, usable_h;
        int width, height;
    } cases[] = {
        {1.0f, 1280, 800, 1120, 700},  // limits 1216 x 736
        {1.5f, 1920, 1040, 1680, 956}, // 1680 vs 1824, 1050 vs 956
        {1.0f, 1024, 600, 972, 552},   // both cut by the usable area, truncated
        {2.0f, 3840, 2160, 2240, 1400},
    };
    for (const auto& c : cases) {
        const WindowSize size = fitted_window_size(c.scale, c.usable_w, c.usable_h);
        EXPECT_EQ(size.width, c.width) << c.usable_w << "x" << c.usable_h << " @" << c.scale;
        EXPECT_EQ(size.height, c.height) << c.usable_w << "x" << c.usable_h << " @" << c.scale;
    }
}

// The base layout never comes out larger than the window (down to the smallest window setup allows), on any display.
TEST(UiScale, TheLayoutFitsTheWindowWithinLimits)
{
    const struct {
        int width, height;
        float display_scale;
        float expected;
    } cases[] = {
        {1120, 700, 1.0f, 1.0f},   // exactly the base size
        {2240, 700, 1.0f, 1.0f},   // only the smaller ratio counts
        {1680, 1050, 1.0f, 1.5f},
        {3000, 1400, 1.0f, 2.0f},  // at most twice the display scale
        {6000, 4000, 1.5f, 3.0f},
        {2240, 1400, 2.0f, 2.0f},
        {1120, 700, 2.0f, 1.0f},   // a small window on a dense display: the layout still fits
        {720, 460, 1.0f, 720.0f / 1120.0f}, // the smallest window: its width decides
        {720, 460, 3.0f, 720.0f / 1120.0f},
        {400, 300, 1.0f, 720.0f / 1120.0f}, // below the smallest window (it never gets there): the floor
    };
    for (const auto& c : cases) {
        const float scale = compute_ui_scale(c.width, c.height, c.display_scale);
        EXPECT_NEAR(scale, c.expected, 1e-4f) << c.width << "x" << c.height << " @" << c.display_scale;
        if (c.width >= window_metrics.min_width && c.height >= window_metrics.min_height) {
            EXPECT_LE(1120.0f * scale, static_cast<float>(c.width) + 0.01f) << c.width << "x" << c.height;
            EXPECT_LE(700.0f * scale, static_cast<float>(c.height) + 0.01f) << c.width << "x" << c.height;
        }
    }
    EXPECT_NEAR(smallest_ui_scale(), 720.0f / 1120.0f, 1e-6f);
}

TEST(Gamescope, DetectedByEitherVariable)
{
    // The desktop name must match as a whole but in any letter case; the display variable counts
    // by being set, even when empty.
    const struct {
        const char* xdg;
        const char* wayland_display;
        bool expected;
    } cases[] = {
        {nullptr, nullptr, false},    {"GNOME", nullptr, false},      {"gamescope", nullptr, true},
        {"GameScope", nullptr, true}, {"GAMESCOPE", nullptr, true},   {"gamescope2", nullptr, false},
        {nullptr, "", true},          {nullptr, "gamescope-0", true}, {"KDE", "gamescope-0", true},
        {"", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_gamescope(c.xdg, c.wayland_display), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.wayland_display ? c.wayland_display : "(unset)");
}

TEST(WindowIsDrawn, OnlyWhileItCanBeSeen)
{
    // One of minimized, hidden or occluded is enough to stop drawing, also next to other flags.
    const struct {
        SDL_WindowFlags flags;
        bool drawn;
    } cases[] = {{0, true},
                 {SDL_WINDOW_RESIZABLE | SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MAXIMIZED, true},
                 {SDL_WINDOW_FULLSCREEN, true},
                 {SDL_WINDOW_MINIMIZED, false},
                 {SDL_WINDOW_HIDDEN, false},
                 {SDL_WINDOW_OCCLUDED, false},
                 {SDL_WINDOW_RESIZABLE | SDL_WINDOW_MINIMIZED | SDL_WINDOW_OCCLUDED, false}};
    for (const auto& c : cases) EXPECT_EQ(window_is_drawn(c.flags), c.drawn) << c.flags;
}

} // namespace
