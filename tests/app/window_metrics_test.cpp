/*
 * Pins the window arithmetic: display scale, window size, UI scale, gamescope detection and
 * whether a window's flags call for drawing. Each test runs a table of inputs through one function
 * and prints the inputs on failure, as a loop gives no test name per row.
 */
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

TEST(UiScale, SmallerRatioWinsWithinLimits)
{
    const struct {
        float w_factor, h_factor; // window size in units of 1120*s x 700*s... expressed as multiples of s
        float expected_over_s;
    } cases[] = {
        {1120, 700, 1.0f},  // exactly the base size
        {560, 700, 0.7f},   // width ratio 0.5 clamped up
        {3000, 1400, 2.0f}, // ratio above 2 clamped down
        {2240, 700, 1.0f},  // only the smaller ratio counts
        {1680, 1050, 1.5f},
    };
    for (float s : {1.0f, 1.5f, 2.0f}) {
        // Sizes and results both grow with s: 560 x 700 at s = 1.5 is an 840 x 1050 window, whose
        // width ratio of 0.5 is raised to 0.7, giving 1.05.
        for (const auto& c : cases) {
            const int w = static_cast<int>(std::lround(c.w_factor * s));
            const int h = static_cast<int>(std::lround(c.h_factor * s));
            EXPECT_NEAR(compute_ui_scale(w, h, s), c.expected_over_s * s, 1e-4f) << w << "x" << h << " @" << s;
        }
    }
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
