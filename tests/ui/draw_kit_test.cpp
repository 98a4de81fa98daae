// The drawing kit, looked at through the vertices it adds to a draw list.

#include "ui/draw_kit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "headless_imgui.hpp"
#include "ui/palette.hpp"

namespace {

// Each test records the vertices that a drawing call adds to an ImGui draw list, then checks their
// colours, order and bounds. The fixture opens a headless frame and a canvas before the test body
// and closes them after it. Parts are told apart by their palette colour alone, so two parts that
// come to share a colour also share their bounds and runs. Tests that compare exact part
// coordinates mostly turn anti-aliasing off first, because its fringe would widen the bounds. The
// button tests run frames of their own and therefore create the ImGui context themselves.
class DrawKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The canvas is opened inside the frame, so the frame has to come first.
        HeadlessImGui::new_frame();
        list = HeadlessImGui::begin_canvas();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the canvas must be closed while its frame is still open.
        HeadlessImGui::end_canvas();
        HeadlessImGui::end_frame();
    }
    // Call this before recording vertices: ImGui decides about fringes while a shape is being
    // added, so vertices already in the list keep theirs.
    void exact_geometry() { no_anti_aliasing(list); }

    // Built with the fixture object, so it exists before SetUp opens the frame and outlives
    // TearDown.
    HeadlessImGui imgui;
    // Set anew by SetUp for each test and used only while that test's frame is open.
    ImDrawList* list = nullptr;
};

// The colours of the vertices in drawing order, with runs of one colour collapsed and transparent anti-aliasing
// fringes left out.
std::vector<ImU32> colour_runs(const std::vector<ImDrawVert>& vertices)
{
    std::vector<ImU32> runs;
    for (const ImDrawVert& v : vertices) {
        // A fringe vertex has a colour value of its own, the same rgb with alpha 0, and would cut
        // one shape into several runs.
        if (alpha_of(v.col) == 0) continue;
        // Only the previous run is compared, so a colour that returns later counts again: gold,
        // dark gold, gold stays three runs.
        if (runs.empty() || runs.back() != v.col) runs.push_back(v.col);
    }
    return runs;
}

TEST(ScaleAlpha, MultipliesOnlyTheAlpha)
{
    // The alpha is the top byte, and the three bytes below it must come back unchanged, even at
    // alpha 0 where nothing of the colour would be seen.
    const struct {
        ImU32 colour;
        float alpha;
        ImU32 expected;
    } cases[] = {
        {0xFF4E2210, 0.07f, 0x124E2210},                                 // 255 x 0.07 = 17.85, rounded
        {0xFF5CBADE, 1.0f, 0xFF5CBADE},  {0xFF287CA8, 0.5f, 0x80287CA8}, // 127.5 rounds up
        {0x9646A6C9, 0.5f, 0x4B46A6C9},                                  // 150 x 0.5 = 75
        {0xFF92DEF6, 0.0f, 0x0092DEF6},
    };
    // std::hex changes only how integers are printed, so the alpha after it still reads as a
    // decimal number.
    for (const auto& c : cases)
        EXPECT_EQ(scale_alpha(c.colour, c.alpha), c.expected) << std::hex << c.colour << " x " << c.alpha;
}

TEST_F(DrawKit, EmblemAlphaReachesEveryPart)
{
    const struct {
        float alpha;
        // Rounded as in ScaleAlpha: 0.07 x 255 = 17.85 gives 18, which is 0x12.
        uint32_t expected_alpha;
    } cases[] = {{1.0f, 0xFF}, {0.07f, 0x12}, {0.5f, 0x80}};
    // Compared without their alpha, since that differs from case to case while the set of colours
    // does not.
    const std::set<ImU32> parts = {rgb_of(palette::shield_fill), rgb_of(palette::gold), rgb_of(palette::light_gold),
                                   rgb_of(palette::dark_gold)};
    for (const auto& c : cases) {
        // The list keeps growing from case to case; only the vertices added by this one call are
        // looked at.
        const auto vertices = vertices_added(list, [&] { draw_emblem(list, ImVec2(400, 400), 200, c.alpha); });
        std::set<ImU32> seen;
        for (const ImDrawVert& v : vertices) {
            // Anti-aliasing fringes are fully transparent; everything else carries the emblem's alpha.
            if (alpha_of(v.col) == 0) continue;
            EXPECT_EQ(alpha_of(v.col), c.expected_alpha) << "alpha " << c.alpha << ", colour " << std::hex << v.col;
            seen.insert(rgb_of(v.col));
        }
        // Equality works both ways: a part that is missing and a colour that does not belong to
        // the emblem both fail.
        EXPECT_EQ(seen, parts) << "alpha " << c.alpha;
        const ImU32 shield = (c.expected_alpha << 24) | rgb_of(palette::shield_fill);
        EXPECT_GT(bounds_of_colour(vertices, shield).count, 0) << "alpha " << c.alpha;
    }
}

TEST_F(DrawKit, InvisibleEmblemAddsNothing)
{
    // Transparent vertices would not do here: the colour checks skip alpha 0 and would not notice
    // them, so the list itself must stay as it was.
    EXPECT_TRUE(vertices_added(list, [&] { draw_emblem(list, ImVec2(400, 400), 200, 0.0f); }).empty());
}

TEST_F(DrawKit, EmblemPartsAreDrawnBackToFront)
{
    exact_geometry();
    const auto vertices = vertices_added(list, [&] { draw_emblem(list, ImVec2(400, 400), 200, 1.0f); });
    // Neighbouring parts of one colour merge into a single entry, so the order within such a pair
    // is not checked here.
    const std::vector<ImU32> expected = {
        palette::shield_fill, // shield
        palette::gold,        // rim
        palette::dark_gold,   // inner rim, then ring
        palette::light_gold,  // sword point and blade
        palette::dark_gold,   // fuller
        palette::gold,        // guard
        palette::dark_gold,   // grip
        palette::gold,        // pommel
    };
    EXPECT_EQ(colour_runs(vertices), expected);
}

TEST_F(DrawKit, EmblemShieldAndBladeHaveTheirProportions)
{
    exact_geometry();
    // Different centres and sizes, so that an offset which fails to grow with the size shows up in
    // at least one case.
    const struct {
        ImVec2 centre;
        float size;
    } cases[] = {{ImVec2(400, 400), 200}, {ImVec2(62, 58), 64}, {ImVec2(1100, 528), 496}};
    for (const auto& c : cases) {
        // The unit of the vertical measures. At size 200 it is 124, so a shield centred on 400
        // runs from 400 - 106.64 - 14 = 279.36 down to 524, and from 300 to 500 across.
        const float s = c.size, h = 0.62f * s;
        const auto vertices = vertices_added(list, [&] { draw_emblem(list, c.centre, s, 1.0f); });

        const Bounds shield = bounds_of_colour(vertices, palette::shield_fill);
        EXPECT_NEAR(shield.min.x, c.centre.x - 0.5f * s, 1e-3f) << "size " << s;
        EXPECT_NEAR(shield.max.x, c.centre.x + 0.5f * s, 1e-3f) << "size " << s;
        EXPECT_NEAR(shield.min.y, c.centre.y - 0.86f * h - 0.07f * s, 1e-3f) << "raised middle, size " << s;
        EXPECT_NEAR(shield.max.y, c.centre.y + h, 1e-3f) << "tip, size " << s;

        // The point and the blade share this colour, so the bounds span both: the point sets the
        // top and the blade the bottom. At size 200 around (400, 400) that is x 390 to 410 and y
        // 303.28 to 422.32.
        const Bounds blade = bounds_of_colour(vertices, palette::light_gold);
        EXPECT_NEAR(blade.min.x, c.centre.x - 0.05f * s, 1e-3f) << "size " << s;
        EXPECT_NEAR(blade.max.x, c.centre.x + 0.05f * s, 1e-3f) << "size " << s;
        EXPECT_NEAR(blade.min.y, c.centre.y - 0.78f * h, 1e-3f) << "point, size " << s;
        EXPECT_NEAR(blade.max.y, c.centre.y + 0.18f * h, 1e-3f) << "guard line, size " << s;
    }
}

// A bar at scale 1 whose inner area is 400 pixels wide: x 103..503, y 103..131.
constexpr ImVec2 bar_min(100, 100);
constexpr ImVec2 bar_max(506, 134);
// The inset is 3 pixels on every side at scale 1: 100 + 3 and 506 - 3 across, 100 + 3 and 134 - 3
// down.
constexpr float inner_left = 103, inner_right = 503, inner_top = 103, inner_bottom = 131;

// The track as draw_progress_bar is expected to draw it at scale 1, call for call; a change to the
// radius, the line width or a colour there must be made here too. Its vertex count also serves to
// cut the track off a recorded bar, so both must be recorded under the same anti-aliasing setting.
std::vector<ImDrawVert> track_only(ImDrawList* list)
{
    return vertices_added(list, [&] {
        list->AddRectFilled(bar_min, bar_max, palette::bar_track, 4.0f);
        list->AddRect(bar_min, bar_max, palette::dark_gold, 4.0f, 0, 1.2f);
    });
}

TEST_F(DrawKit, BarWithNothingToShowDrawsOnlyItsTrack)
{
    // Comparing with the bare track, not just counting vertices, also proves that the track itself
    // does not depend on the fraction or the time.
    const auto reference = track_only(list);
    const struct {
        double fraction;
        double time;
    } cases[] = {
        {0.0, 0.0},   {0.0, 1.3}, {0.002, 0.7}, // a fill of 0.8 pixel
        {-1.0, 0.0},                            // the sweep enters with zero width
        {-0.25, 0.0},
    };
    for (const auto& c : cases) {
        const auto drawn =
            vertices_added(list, [&] { draw_progress_bar(list, bar_min, bar_max, c.fraction, c.time, 1.0f); });
        EXPECT_TRUE(same_vertices(drawn, reference))
            << "fraction " << c.fraction << " at " << c.time << ": " << drawn.size() << " vertices, track alone has "
            << reference.size();
    }
}

TEST_F(DrawKit, BarDrawsInsideTheTrackOnceThereIsSomethingToShow)
{
    const auto reference = track_only(list);
    const struct {
        double fraction;
        double time;
    } cases[] = {{0.004, 0.0}, {0.5, 0.0}, {1.0, 2.0}, {-1.0, 0.5}, {-1.0, 2.0}};
    // The smallest fill here is 0.004 x 400 = 1.6 pixels, against the 0.8 pixel that is left out
    // in the test above. A fraction of -1 asks for the sweep, which by 0.5 s has moved into view.
    for (const auto& c : cases) {
        const auto drawn =
            vertices_added(list, [&] { draw_progress_bar(list, bar_min, bar_max, c.fraction, c.time, 1.0f); });
        // Must stop the test: with fewer vertices than the track, the slice below would run past
        // the end.
        ASSERT_GT(drawn.size(), reference.size()) << "fraction " << c.fraction << " at " << c.time;
        const std::vector<ImDrawVert> track(drawn.begin(), drawn.begin() + static_cast<long>(reference.size()));
        EXPECT_TRUE(same_vertices(track, reference)) << "the track comes first";
    }
}

TEST_F(DrawKit, BarAboveOneIsDrawnFull)
{
    // The shine moves with time, so a full bar and an overfull one are comparable only when drawn
    // at the same time.
    for (double time : {0.0, 0.8, 2.5}) {
        const auto full = vertices_added(list, [&] { draw_progress_bar(list, bar_min, bar_max, 1.0, time, 1.0f); });
        for (double fraction : {1.5, 7.0}) {
            const auto over =
                vertices_added(list, [&] { draw_progress_bar(list, bar_min, bar_max, fraction, time, 1.0f); });
            EXPECT_TRUE(same_vertices(over, full)) << "fraction " << fraction << " at " << time;
        }
    }
}

TEST_F(DrawKit, SweepStaysInsideTheTrack)
{
    const std::size_t track = track_only(list).size();
    // Seconds for one sweep. In that time the front edge of the segment travels 488 pixels, the
    // 400 of the inner area plus the segment's own 88, so it starts and ends out of sight.
    const double period = 1 / 0.45;
    // Phases near both ends (partly hidden segment) and in the middle (full 0.22 x 400 = 88 pixels).
    const struct {
        // The part of a sweep already done. At 0.5 the front is at 103 + 244 = 347 and the back at
        // 259; at 0.95 the front would be at 566.6 and is cut at 503, with the back at 478.6.
        double phase;
        float left, right;
    } cases[] = {
        {0.1, inner_left, inner_left + 488 * 0.1f},
        {0.5, inner_left + 244 - 88, inner_left + 244},
        {0.95, inner_left + 488 * 0.95f - 88, inner_right},
    };
    for (const auto& c : cases) {
        // Whole sweeps added to the time must change nothing, which checks that the phase wraps
        // around.
        for (int sweeps : {0, 3}) {
            const double time = (sweeps + c.phase) * period;
            const auto drawn =
                vertices_added(list, [&] { draw_progress_bar(list, bar_min, bar_max, -1.0, time, 1.0f); });
            const std::vector<ImDrawVert> sweep(drawn.begin() + static_cast<long>(track), drawn.end());
            // The gradient runs from dark gold at the back to gold at the front, so each colour
            // marks one end of the segment.
            const Bounds left = bounds_of_colour(sweep, palette::dark_gold);
            const Bounds right = bounds_of_colour(sweep, palette::gold);
            // A vertex of any other colour, a fringe included, would fail here. That is why the
            // bounds below can be exact without exact_geometry.
            ASSERT_EQ(left.count + right.count, static_cast<int>(sweep.size())) << "only the gradient's two colours";
            EXPECT_NEAR(left.min.x, c.left, 1e-2f) << "phase " << c.phase;
            EXPECT_NEAR(right.max.x, c.right, 1e-2f) << "phase " << c.phase;
            EXPECT_FLOAT_EQ(left.min.y, inner_top);
            EXPECT_FLOAT_EQ(right.max.y, inner_bottom);
        }
    }
}

TEST_F(DrawKit, FillHighlightAndShineFollowTheFraction)
{
    exact_geometry();
    const std::size_t track = track_only(list).size();
    // Seconds for one pass of the shine over the fill, about 2.86.
    const double pass = 1 / 0.35;
    const struct {
        double fraction;
        double shine_phase;
        bool shine; // the shine is hidden while it enters at the left edge
    } cases[] = {{0.5, 0.0, false}, {0.5, 0.5, true}, {0.25, 0.9, true}, {1.0, 0.3, true}};
    for (const auto& c : cases) {
        const auto drawn = vertices_added(
            list, [&] { draw_progress_bar(list, bar_min, bar_max, c.fraction, c.shine_phase * pass, 1.0f); });
        const std::vector<ImDrawVert> inside(drawn.begin() + static_cast<long>(track), drawn.end());
        // For a fraction of 0.5 this is 103 + 200 = 303.
        const float fill_end = inner_left + 400 * static_cast<float>(c.fraction);

        // All vertices of one gradient colour lie on one vertical edge, so the smallest and the
        // largest x must agree.
        const Bounds start = bounds_of_colour(inside, palette::dark_gold);
        const Bounds end = bounds_of_colour(inside, palette::gold);
        EXPECT_FLOAT_EQ(start.min.x, inner_left);
        EXPECT_FLOAT_EQ(start.max.x, inner_left);
        EXPECT_NEAR(end.min.x, fill_end, 1e-3f);
        EXPECT_NEAR(end.max.x, fill_end, 1e-3f);

        // The library's lines sit half a pixel right of and below their end points (pixel centres).
        const Bounds highlight = bounds_of_colour(inside, palette::light_gold);
        EXPECT_FLOAT_EQ(highlight.min.x, inner_left + 0.5f);
        EXPECT_NEAR(highlight.max.x, fill_end + 0.5f, 1e-3f);
        EXPECT_NEAR((highlight.min.y + highlight.max.y) / 2, inner_top + 1 + 0.5f, 1e-3f) << "a pixel below the top";
        EXPECT_NEAR(highlight.max.y - highlight.min.y, 1.5f, 1e-3f) << "thickness";

        // The shine is a gradient between two colours, and its full width is known only from both
        // together.
        const Bounds shine = bounds_of(
            inside, [](ImU32 col) { return col == palette::bar_shine_peak || col == palette::bar_shine_edge; });
        EXPECT_EQ(shine.count > 0, c.shine) << "fraction " << c.fraction << ", phase " << c.shine_phase;
        // Without vertices there are no bounds to compare; the expectation above has already
        // judged whether that is right.
        if (shine.count == 0) continue;
        // The shine is 60 pixels wide and starts just left of the fill. With the fill ending at
        // 303 and phase 0.5 it begins at 43 + 260 x 0.5 = 173, ends at 233 and peaks at 203. At
        // phase 0 it would span 43 to 103, which leaves nothing inside.
        const float sx = inner_left - 60 + (fill_end - inner_left + 60) * static_cast<float>(c.shine_phase);
        EXPECT_NEAR(shine.min.x, std::max(sx, inner_left), 1e-2f);
        EXPECT_NEAR(shine.max.x, std::min(sx + 60, fill_end), 1e-2f);
        const Bounds peak = bounds_of_colour(inside, palette::bar_shine_peak);
        EXPECT_GE(peak.min.x, shine.min.x);
        EXPECT_LE(peak.max.x, shine.max.x);
        // The peak is held within the visible part: at fraction 0.25 and phase 0.9 the shine
        // begins at 187, so its middle, 217, is moved back to the fill's end at 203.
        EXPECT_NEAR(peak.min.x, std::clamp(sx + 30, shine.min.x, shine.max.x), 1e-2f);
    }
}

TEST_F(DrawKit, DiamondPointsRunTopRightBottomLeft)
{
    // Fringe vertices would come on top of the four corners and upset the comparison by index.
    exact_geometry();
    const struct {
        ImVec2 centre;
        float half;
    } cases[] = {{ImVec2(50, 60), 9}, {ImVec2(640, 112), 2.5f}};
    for (const auto& c : cases) {
        const auto v = vertices_added(list, [&] { draw_diamond(list, c.centre, c.half, palette::gold); });
        // Must stop the test, as the loop below reads four elements.
        ASSERT_EQ(v.size(), 4u);
        const ImVec2 expected[] = {ImVec2(c.centre.x, c.centre.y - c.half), ImVec2(c.centre.x + c.half, c.centre.y),
                                   ImVec2(c.centre.x, c.centre.y + c.half), ImVec2(c.centre.x - c.half, c.centre.y)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(i)].pos.x, expected[i].x) << "point " << i;
            EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(i)].pos.y, expected[i].y) << "point " << i;
            EXPECT_EQ(v[static_cast<std::size_t>(i)].col, palette::gold);
        }
    }
}

TEST_F(DrawKit, DiamondOutlineIsAClosedStroke)
{
    const ImVec2 c(200, 300);
    const float half = 8, thickness = 1.5f;
    const ImVec2 points[] = {ImVec2(c.x, c.y - half), ImVec2(c.x + half, c.y), ImVec2(c.x, c.y + half),
                             ImVec2(c.x - half, c.y)};
    // Both strokes are recorded with the same list settings, so they can be compared with their
    // fringes left on.
    const auto reference =
        vertices_added(list, [&] { list->AddPolyline(points, 4, palette::text_dim, ImDrawFlags_Closed, thickness); });
    const auto drawn = vertices_added(list, [&] { draw_diamond_outline(list, c, half, palette::text_dim, thickness); });
    EXPECT_TRUE(same_vertices(drawn, reference));
}

TEST_F(DrawKit, CardTicksSitInsideEachCorner)
{
    const struct {
        ImVec2 p_min, p_max;
        float scale;
    } cases[] = {{ImVec2(28, 134), ImVec2(412, 736), 1.0f}, {ImVec2(56, 268), ImVec2(900, 1000), 2.0f}};
    for (const auto& c : cases) {
        const float k = c.scale;
        // Fill and frame are recorded together, so that their order can be checked as well.
        const auto vertices = vertices_added(list, [&] {
            draw_card_fill(list, c.p_min, c.p_max, k);
            draw_card_frame(list, c.p_min, c.p_max, k, palette::hairline);
        });
        const std::vector<ImU32> order = {palette::card_fill, palette::hairline, palette::gold};
        EXPECT_EQ(colour_runs(vertices), order) << "fill, border, then the ticks";

        // Top left, top right, bottom left, bottom right: the index is the corner number in the
        // failure messages.
        const ImVec2 corners[] = {c.p_min, ImVec2(c.p_max.x, c.p_min.y), ImVec2(c.p_min.x, c.p_max.y), c.p_max};
        int near_corner[4] = {};
        for (const ImDrawVert& v : vertices) {
            // Compared without the alpha, so that the fringe vertices of the ticks have to be in
            // place too.
            if (rgb_of(v.col) != rgb_of(palette::gold)) continue;
            // A tick is an L from 3K to 10K inside the corner, 2K thick, give or take the pixel of anti-aliasing
            // and the half pixel the library adds to line ends.
            bool placed = false;
            for (int i = 0; i < 4; ++i) {
                const float dx = std::fabs(v.pos.x - corners[i].x), dy = std::fabs(v.pos.y - corners[i].y);
                // The line's middle is 3K in and half its thickness is 1K, which gives 2K, less
                // 1.5 pixels and a little for rounding. At K = 1 the range is 0.49 to 10.51, at K
                // = 2 it is 2.49 to 20.51.
                if (dx >= 2 * k - 1.51f && dx <= 10 * k + 0.51f && dy >= 2 * k - 1.51f && dy <= 10 * k + 0.51f) {
                    ++near_corner[i];
                    placed = true;
                    break;
                }
            }
            EXPECT_TRUE(placed) << "tick vertex at " << v.pos.x << "," << v.pos.y;
        }
        // The check above would pass with every tick in one corner, so each corner must also have
        // vertices of its own.
        for (int i = 0; i < 4; ++i) EXPECT_GT(near_corner[i], 0) << "corner " << i;
    }
}

// One frame with a button at (100, 100), 200 x 50, after the given input.
template <typename Input> bool button_frame(bool primary, bool enabled, Input&& input)
{
    // Events are queued and ImGui takes them up when a frame starts, so the input must come before
    // new_frame.
    input(ImGui::GetIO());
    HeadlessImGui::new_frame();
    HeadlessImGui::begin_canvas();
    ImGui::SetCursorScreenPos(ImVec2(100, 100));
    const bool clicked = draw_button("Play", ImVec2(200, 50), primary, enabled);
    HeadlessImGui::end_canvas();
    HeadlessImGui::end_frame();
    return clicked;
}

TEST(DrawButton, ReportsAClickOnlyWhenEnabled)
{
    const struct {
        bool primary, enabled, expected;
    } cases[] = {{true, true, true}, {false, true, true}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        // A new context per case, so that no mouse position or pressed button carries over from
        // the case before.
        HeadlessImGui imgui;
        int clicks = 0;
        // ImGui decides what the mouse is over from windows it already knows, so the button is
        // shown once before the mouse moves to its middle at (200, 125). Press and release then
        // get a frame each.
        clicks += button_frame(c.primary, c.enabled, [](ImGuiIO&) {});
        clicks += button_frame(c.primary, c.enabled, [](ImGuiIO& io) { io.AddMousePosEvent(200, 125); });
        clicks += button_frame(c.primary, c.enabled, [](ImGuiIO& io) { io.AddMouseButtonEvent(0, true); });
        clicks += button_frame(c.primary, c.enabled, [](ImGuiIO& io) { io.AddMouseButtonEvent(0, false); });
        // A last frame without input shows that the click is not reported a second time.
        clicks += button_frame(c.primary, c.enabled, [](ImGuiIO&) {});
        EXPECT_EQ(clicks, c.expected ? 1 : 0) << "primary " << c.primary << ", enabled " << c.enabled;
    }
}

TEST(DrawButton, UsesItsThemeAndTheDisabledAlpha)
{
    HeadlessImGui imgui;
    // Taken from the style in use, so the expected colours follow it if the theme changes.
    const float disabled = ImGui::GetStyle().DisabledAlpha;
    const struct {
        bool primary, enabled;
        ImU32 face, text;
    } cases[] = {
        {true, true, palette::dark_gold, palette::primary_button_text},
        {false, true, palette::secondary_button, palette::text_bright},
        {true, false, scale_alpha(palette::dark_gold, disabled), scale_alpha(palette::primary_button_text, disabled)},
        {false, false, scale_alpha(palette::secondary_button, disabled), scale_alpha(palette::text_bright, disabled)},
    };
    // No mouse event is sent in this test, so the button is neither hovered nor pressed and shows
    // its resting colours.
    for (const auto& c : cases) {
        HeadlessImGui::new_frame();
        ImDrawList* list = HeadlessImGui::begin_canvas();
        ImGui::SetCursorScreenPos(ImVec2(100, 100));
        const auto vertices = vertices_added(list, [&] { draw_button("Play", ImVec2(200, 50), c.primary, c.enabled); });
        // Gold for both kinds of button; only the disabled state changes it.
        const ImU32 border = c.enabled ? palette::gold : scale_alpha(palette::gold, disabled);
        const Bounds face = bounds_of_colour(vertices, c.face);
        EXPECT_GT(face.count, 0) << "face, primary " << c.primary << ", enabled " << c.enabled;
        EXPECT_NEAR(face.max.x - face.min.x, 200, 1.5f) << "the requested width";
        EXPECT_GT(bounds_of_colour(vertices, border).count, 0) << "border, primary " << c.primary;
        EXPECT_GT(bounds_of_colour(vertices, c.text).count, 0) << "label, primary " << c.primary;
        HeadlessImGui::end_canvas();
        HeadlessImGui::end_frame();
    }
    // Checked after all frames have ended, when anything left pushed would have been noticed. The
    // message is built only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(imgui.errors.empty()) << "pushes and pops are balanced: " << imgui.errors.front();
}

} // namespace
