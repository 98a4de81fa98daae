// The window frame and the running panel drawn into a headless context: where things land and which colours show.

#include "ui/progress_panel.hpp"
#include "ui/window_frame.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headless_imgui.hpp"
#include "ui/draw_kit.hpp"
#include "ui/palette.hpp"

namespace {

// Draws whole frames with begin_window_frame and draw_progress_panel in a headless context, then
// checks them by reading draw-list vertices: the colour tells which element a vertex belongs to,
// the position where it landed. Between begin_window_frame and end_main_content the current window
// is the child "main", so its draw list holds the panel, while frame_list reads the outer window
// with the cards and the rail. Each case starts a fresh context and closes in a fixed order:
// end_main_content, end_window_frame, end_frame. The last test needs no context, as it checks
// plain arithmetic.
constexpr StatusFallbacks monitor_fallbacks{TextId::status_working, TextId::status_waiting};

// The index current counts from zero: 2 is the third step, 4 is "compile", -1 means that no step
// has begun and 6 lies past the last one. Reordering the ids would change what the tests passing 4
// draw, since they rely on it being the compile step.
ProgressModel six_steps(BuildState state, int32_t current)
{
    ProgressModel model;
    for (const char* id : {"check", "tools", "update", "translate", "compile", "finish"})
        model.steps.push_back({id, std::string("Step ") + id});
    model.started = true;
    model.state = state;
    model.current_step = current;
    return model;
}

// A copy of the list as it stands at the call: whatever is drawn later is not in it, so take it
// after the drawing under test and before the frame ends.
std::vector<ImDrawVert> all_vertices(const ImDrawList* list)
{
    return std::vector<ImDrawVert>(list->VtxBuffer.begin(), list->VtxBuffer.end());
}

// Works only after begin_window_frame has created the window in the current context, as the lookup
// gives null for an unknown name.
ImDrawList* frame_list()
{
    return ImGui::FindWindowByName("frame")->DrawList;
}

// Vertices of one colour whose position lies inside a rectangle.
int count_in(const std::vector<ImDrawVert>& vertices, ImU32 colour, ImVec2 min, ImVec2 max)
{
    // The colour must match exactly, alpha included, so the transparent fringe of anti-aliased
    // shapes is not counted. Edges of the rectangle belong to it. Only corners count: a large
    // shape covering the rectangle with all its vertices outside gives 0.
    return static_cast<int>(std::count_if(vertices.begin(), vertices.end(), [&](const ImDrawVert& v) {
        return v.col == colour && v.pos.x >= min.x && v.pos.x <= max.x && v.pos.y >= min.y && v.pos.y <= max.y;
    }));
}

TEST(WindowFrame, LayoutFollowsTheWindowAndTheScale)
{
    // The second case is the one where the minimum decides: 0.3 x 800 is 240, below 260. At scale
    // 2 the minimum is 520 and 0.3 x 2240 = 672 wins; at scale 0.7 it is 182 and 384 wins.
    const struct {
        ImVec2 display;
        float k;
        float rail_width; // max(0.3 x width, 260K)
    } cases[] = {
        {ImVec2(1120, 700), 1.0f, 336.0f},
        {ImVec2(800, 600), 1.0f, 260.0f},
        {ImVec2(2240, 1400), 2.0f, 672.0f},
        {ImVec2(1280, 800), 0.7f, 384.0f},
    };
    for (const auto& c : cases) {
        HeadlessImGui imgui(c.display, c.k);
        HeadlessImGui::new_frame();
        FrameOptions options;
        options.subtitle = "Building the PC version from your own copy of the game";
        const FrameLayout layout = begin_window_frame(ProgressModel{}, c.k, options);

        // Worked for 1120 x 700 at scale 1: left is 28 and right 1092, the main card starts at 28
        // + 336 + 22 = 386, so the content starts at 416 and is 1092 - 386 - 60 = 646 wide, with
        // 30 of padding on both sides.
        const float left = 28 * c.k, right = c.display.x - 28 * c.k;
        const float main_left = left + c.rail_width + 22 * c.k;
        EXPECT_FLOAT_EQ(layout.card_top, 134 * c.k);
        EXPECT_FLOAT_EQ(layout.card_bottom, c.display.y - 64 * c.k);
        EXPECT_FLOAT_EQ(layout.content_x, main_left + 30 * c.k);
        EXPECT_FLOAT_EQ(layout.content_width, right - main_left - 60 * c.k);

        // The caller draws into the child "main", which covers the main card's inside and wraps text at its edge.
        ImGuiWindow* child = ImGui::GetCurrentWindow();
        EXPECT_NE(std::string(child->Name).find("main"), std::string::npos) << child->Name;
        // The library places and sizes windows in whole pixels.
        EXPECT_NEAR(child->Pos.x, layout.content_x, 1.0f);
        EXPECT_NEAR(child->Pos.y, layout.card_top + 26 * c.k, 1.0f);
        EXPECT_NEAR(child->Size.x, layout.content_width, 1.0f);
        // Starting 26 below the card's top and being 40 shorter than the card, the child leaves 14
        // free at the bottom, all times the scale.
        EXPECT_NEAR(child->Size.y, layout.card_bottom - layout.card_top - 40 * c.k, 1.0f);
        // The wrap position is relative to the window, hence the plain width and not content_x
        // plus the width.
        EXPECT_FLOAT_EQ(child->DC.TextWrapPos, layout.content_width);
        // 0x88 is both named flags together, 0x8 and 0x80, so neither may be missing. Masking
        // first lets the child carry other flags without failing here.
        EXPECT_EQ(child->Flags & (ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground), 0x88);
        EXPECT_EQ(child->ParentWindow->Flags & 0x212F, 0x212F);

        end_main_content();
        end_window_frame(layout, "You can close this window.");
        HeadlessImGui::end_frame();
    }
}

TEST(WindowFrame, LeavesEveryStackAsItFoundIt)
{
    HeadlessImGui imgui;
    HeadlessImGui::new_frame();
    // A reference to the live context: the same fields read again after the calls give the new
    // sizes. The starting values are taken after new_frame, because the library opens a window of
    // its own there.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const int windows = g.CurrentWindowStack.Size, colours = g.ColorStack.Size, vars = g.StyleVarStack.Size,
              fonts = g.FontStack.Size;
    const ImGuiWindow* outer = g.CurrentWindow;
    const float wrap = outer->DC.TextWrapPos;

    FrameOptions options;
    options.header_note = "Elapsed  3\u00A0min";
    options.show_steps = true;
    ProgressModel model = six_steps(BuildState::Running, 4);
    model.step.fraction = 0.4;
    model.step.total_count = 10;
    model.step.recent_files = {"a.c", "b.c"};
    const FrameLayout layout = begin_window_frame(model, 1.0f, options);
    // Kept so that its wrap stack can be checked once the child has ended; the library keeps
    // window objects beyond their end call, so the pointer stays valid.
    const ImGuiWindow* child = g.CurrentWindow;
    draw_progress_panel(model, layout, 1.0f, 1.5, monitor_fallbacks);
    end_main_content();
    end_window_frame(layout, "Closing this window does not stop the build. Every detail is in its terminal window.");

    EXPECT_EQ(child->DC.TextWrapPosStack.Size, 0) << "the wrap position is popped before the child ends";
    EXPECT_EQ(g.CurrentWindowStack.Size, windows);
    EXPECT_EQ(g.CurrentWindow, outer);
    EXPECT_EQ(g.ColorStack.Size, colours);
    EXPECT_EQ(g.StyleVarStack.Size, vars);
    EXPECT_EQ(g.FontStack.Size, fonts);
    EXPECT_EQ(outer->DC.TextWrapPos, wrap);
    HeadlessImGui::end_frame();
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(imgui.errors.empty()) << imgui.errors.front();
}

TEST(WindowFrame, AlertTurnsTheMainCardBorderRed)
{
    for (bool alert : {false, true}) {
        HeadlessImGui imgui;
        HeadlessImGui::new_frame();
        FrameOptions options;
        options.alert = alert;
        const FrameLayout layout = begin_window_frame(ProgressModel{}, 1.0f, options);
        const auto vertices = all_vertices(frame_list());
        // The rectangle starts 31 left of the content, which is the card's 30 of padding and one
        // pixel more for the border's thickness, and so leaves the rail out.
        const int red = count_in(vertices, palette::error_red, ImVec2(layout.content_x - 31, layout.card_top - 2),
                                 ImVec2(1280, layout.card_bottom + 2));
        EXPECT_EQ(red > 0, alert) << "alert " << alert;
        end_main_content();
        end_window_frame(layout, "");
        HeadlessImGui::end_frame();
    }
}

TEST(WindowFrame, RailMarksStepsByStatus)
{
    // The failed or vanished step turns red instead of gold, and the steps after it stay pending;
    // at index 5 none follow, so nothing is dim. Done marks all steps as done even when
    // current_step stopped at 1.
    const struct {
        const char* name;
        ProgressModel model;
        bool show_steps;
        bool red, current, pending, done; // which marks the rail shows
    } cases[] = {
        {"running at step 3", six_steps(BuildState::Running, 2), true, false, true, true, true},
        {"no step yet", six_steps(BuildState::Running, -1), true, false, false, true, false},
        {"done", six_steps(BuildState::Done, 6), true, false, false, false, true},
        {"done early", six_steps(BuildState::Done, 1), true, false, false, false, true},
        {"failed at step 3", six_steps(BuildState::Failed, 2), true, true, false, true, true},
        {"vanished at the last step", six_steps(BuildState::Vanished, 5), true, true, false, false, true},
        {"waiting for the start", six_steps(BuildState::Running, 2), false, false, false, false, false},
    };
    for (const auto& c : cases) {
        HeadlessImGui imgui;
        HeadlessImGui::new_frame();
        FrameOptions options;
        options.show_steps = c.show_steps;
        const FrameLayout layout = begin_window_frame(c.model, 1.0f, options);
        const auto vertices = all_vertices(frame_list());
        // The rail card's inside, below its "STEPS" heading.
        const ImVec2 min(28, layout.card_top + 40), max(28 + 384, layout.card_bottom);
        EXPECT_EQ(count_in(vertices, palette::error_red, min, max) > 0, c.red) << c.name;
        EXPECT_EQ(count_in(vertices, palette::light_gold, min, max) > 0, c.current) << c.name;
        EXPECT_EQ(count_in(vertices, palette::text_dim, min, max) > 0, c.pending) << c.name;
        EXPECT_EQ(count_in(vertices, palette::text_bright, min, max) > 0, c.done) << c.name;
        end_main_content();
        end_window_frame(layout, "");
        HeadlessImGui::end_frame();
    }
}

// Top of the progress bar the panel drew into the child's list (drawn without anti-aliasing).
float bar_top(const std::vector<ImDrawVert>& vertices)
{
    // The panel tests measure their vertical offsets from this edge, so they hold wherever the bar
    // itself is placed.
    return bounds_of_colour(vertices, palette::bar_track).min.y;
}

TEST(ProgressPanel, PercentageOnlyWithAFraction)
{
    // Zero is a known fraction and must show its percentage; only the negative value means that
    // there is none.
    for (double fraction : {-1.0, 0.0, 0.42, 1.0}) {
        HeadlessImGui imgui;
        HeadlessImGui::new_frame();
        ProgressModel model = six_steps(BuildState::Running, 1);
        model.step.fraction = fraction;
        const FrameLayout layout = begin_window_frame(model, 1.0f, FrameOptions{});
        // Must come before the panel draws, as vertices already in the list keep their places.
        // Anti-aliasing would move the solid corners off the shape's true edges.
        no_anti_aliasing(ImGui::GetWindowDrawList());
        draw_progress_panel(model, layout, 1.0f, 0.0, monitor_fallbacks);
        const auto vertices = all_vertices(ImGui::GetWindowDrawList());
        const Bounds shadow = bounds_of_colour(vertices, palette::text_shadow);
        EXPECT_EQ(shadow.count > 0, fraction >= 0) << "fraction " << fraction;
        if (shadow.count > 0) {
            // Centred on the bar, 34 pixels high at scale 1.
            const float top = bar_top(vertices);
            // The shadow's centre is expected one pixel right of the bar's. The tolerance allows
            // for glyphs that do not fill their advance width.
            EXPECT_NEAR((shadow.min.x + shadow.max.x) / 2, layout.content_x + layout.content_width / 2 + 1, 2.0f);
            EXPECT_GT(shadow.min.y, top);
            EXPECT_LT(shadow.max.y, top + 34);
        }
        end_main_content();
        end_window_frame(layout, "");
        HeadlessImGui::end_frame();
    }
}

TEST(ProgressPanel, LeavesTheCursorBelowTheList)
{
    // Both kinds of step expect the same offset: the list's room is kept even when no list is
    // shown, so what follows does not jump when compiling begins.
    const struct {
        float k;
        bool compiling;
    } cases[] = {{1.0f, false}, {1.0f, true}, {1.5f, true}};
    for (const auto& c : cases) {
        HeadlessImGui imgui(ImVec2(1280 * c.k, 800 * c.k), c.k);
        HeadlessImGui::new_frame();
        ProgressModel model = six_steps(BuildState::Running, c.compiling ? 4 : 1);
        const FrameLayout layout = begin_window_frame(model, c.k, FrameOptions{});
        no_anti_aliasing(ImGui::GetWindowDrawList());
        draw_progress_panel(model, layout, c.k, 0.0, monitor_fallbacks);
        const float fs = 20 * c.k;
        const float top = bar_top(all_vertices(ImGui::GetWindowDrawList()));
        // Refers to the last item submitted, so the panel has to end with an item placed below the
        // list, and nothing may be submitted in between.
        EXPECT_FLOAT_EQ(ImGui::GetItemRectMin().x, layout.content_x);
        // At scale 1 this is 52 + 64 + 190 = 306 below the bar's top, at scale 1.5 it is 459.
        EXPECT_NEAR(ImGui::GetItemRectMin().y, top + 52 * c.k + 3.2f * fs + 9.5f * fs, 0.01f);
        end_main_content();
        end_window_frame(layout, "");
        HeadlessImGui::end_frame();
    }
}

TEST(ProgressPanel, CompiledRowsStopAboveTheCardBottom)
{
    // The per-row diamond's vertex count, measured on a scratch list.
    int per_diamond = 0;
    {
        HeadlessImGui imgui;
        HeadlessImGui::new_frame();
        ImDrawList* list = HeadlessImGui::begin_canvas();
        no_anti_aliasing(list);
        per_diamond = static_cast<int>(
            vertices_added(list, [&] { draw_diamond(list, ImVec2(50, 50), 3, palette::gold); }).size());
        HeadlessImGui::end_canvas();
        HeadlessImGui::end_frame();
    }
    // With a count of zero the row checks below would compare 0 with 0 and pass without a single
    // row drawn.
    ASSERT_GT(per_diamond, 0);

    const struct {
        float height;
        int files;
    } cases[] = {{800, 6}, {800, 2}, {500, 6}, {460, 6}, {430, 6}};
    std::vector<int> drawn_rows;
    for (const auto& c : cases) {
        HeadlessImGui imgui(ImVec2(1280, c.height), 1.0f);
        HeadlessImGui::new_frame();
        ProgressModel model = six_steps(BuildState::Running, 4);
        for (int i = 0; i < c.files; ++i) model.step.recent_files.push_back("unit_" + std::to_string(i) + ".c");
        const FrameLayout layout = begin_window_frame(model, 1.0f, FrameOptions{});
        no_anti_aliasing(ImGui::GetWindowDrawList());
        draw_progress_panel(model, layout, 1.0f, 0.0, monitor_fallbacks);
        const auto vertices = all_vertices(ImGui::GetWindowDrawList());
        // The list starts 52 + 64 = 116 below the bar's top; gold above that line belongs to other
        // parts of the panel.
        const float y3 = bar_top(vertices) + 52 + 3.2f * 20;
        // Only the row diamonds are gold below the statistics, at the content's left edge.
        const ImVec2 min(layout.content_x, y3), max(layout.content_x + 10, 1e6f);
        const int newest = count_in(vertices, palette::gold, min, max);
        const int older = count_in(vertices, palette::dark_gold, min, max);
        // The expected count comes from the same function for every height, so this checks that
        // the drawing agrees with it; the fixed numbers after the loop check the function itself.
        const int expected = compiled_rows_shown(c.files, y3, layout.card_bottom, 1.0f);
        EXPECT_EQ(newest, expected > 0 ? per_diamond : 0) << "height " << c.height;
        // The newest row alone is gold, the others are dark gold: six rows give five diamonds
        // here, while one row or none gives 0.
        EXPECT_EQ(older, expected > 1 ? (expected - 1) * per_diamond : 0) << "height " << c.height;
        drawn_rows.push_back(expected);
        end_main_content();
        end_window_frame(layout, "");
        HeadlessImGui::end_frame();
    }
    // The heights above cover a full list, a cut list, a single row and none.
    EXPECT_EQ(drawn_rows.front(), 6);
    // The indices follow the order of the cases above, so a case added or moved there needs these
    // lines changed too.
    EXPECT_EQ(drawn_rows[1], 2);
    EXPECT_GT(drawn_rows[2], 1);
    EXPECT_LT(drawn_rows[2], 6);
    EXPECT_EQ(drawn_rows.back(), 0);
}

TEST(ProgressPanel, FirstBuildHintStaysInsideTheCard)
{
    // The compile step before any unit is done shows the hint; it is longer than the card is wide at every window
    // size, so it must wrap rather than run into (and be cut at) the card's edge.
    for (const ImVec2 display : {ImVec2(1120, 700), ImVec2(1600, 700), ImVec2(720, 460)}) {
        HeadlessImGui imgui(display, 1.0f);
        HeadlessImGui::new_frame();
        ProgressModel model = six_steps(BuildState::Running, 4);
        const FrameLayout layout = begin_window_frame(model, 1.0f, FrameOptions{});
        draw_progress_panel(model, layout, 1.0f, 0.0, monitor_fallbacks);
        const auto vertices = all_vertices(ImGui::GetWindowDrawList());
        const float y3 = bar_top(vertices) + 52 + 3.2f * 20;
        float right = 0.0f;
        float lowest = 0.0f;
        for (const ImDrawVert& v : vertices) {
            // The same muted colour is used above the list, so only vertices from the list's top
            // down are taken for the hint.
            if (v.col != palette::text_muted || v.pos.y < y3) continue;
            right = std::max(right, v.pos.x);
            lowest = std::max(lowest, v.pos.y);
        }
        EXPECT_GT(right, layout.content_x) << "no hint drawn at width " << display.x;
        EXPECT_LE(right, layout.content_x + layout.content_width) << "width " << display.x;
        // A line of the hint is 0.9 x 20 = 18 high. Reaching more than 27 below the list's top
        // therefore takes a second line.
        EXPECT_GT(lowest, y3 + 1.5f * 0.9f * 20) << "the hint did not wrap at width " << display.x;
        end_main_content();
        end_window_frame(layout, "");
        HeadlessImGui::end_frame();
    }
}

} // namespace

namespace {

TEST(ProgressPanel, HugeCountsStayInsideTheirColumn)
{
    HeadlessImGui imgui;
    HeadlessImGui::new_frame();
    ProgressModel model = six_steps(BuildState::Running, 4); // the compile step: counts and time left
    model.step.fraction = 0.5;
    model.step.done_count = 123456789;
    model.step.total_count = 987654321;
    model.step.eta_seconds = 600;
    const FrameLayout layout = begin_window_frame(model, 1.0f, FrameOptions{});
    no_anti_aliasing(ImGui::GetWindowDrawList());
    draw_progress_panel(model, layout, 1.0f, 0.0, monitor_fallbacks);
    const auto vertices = all_vertices(ImGui::GetWindowDrawList());
    // The first column's value is the count. Whatever its length, the strip just before the second column stays free
    // of it (an overlong text would run through it into the next value).
    const float column = layout.content_width / 3;
    // The values stand one text line of 20 below their labels, which start 52 below the bar's top.
    // The filter in the loop keeps a band around that line, so bright text elsewhere is not
    // counted.
    const float values_top = bar_top(vertices) + 52 + 20;
    int in_values_line = 0;
    int in_gap = 0;
    for (const ImDrawVert& v : vertices) {
        if (v.col != palette::text_bright || v.pos.y < values_top - 2 || v.pos.y > values_top + 30) continue;
        ++in_values_line;
        // A strip 10 wide that ends 1 before the second column. In a window 1280 wide the content
        // starts at 464 and is 758 wide, so the second column starts near 716.7 and the strip
        // covers about 705.7 to 715.7.
        if (v.pos.x > layout.content_x + column - 11 && v.pos.x < layout.content_x + column - 1) ++in_gap;
    }
    // Without this, an empty values line would also leave the gap free and the test would pass.
    EXPECT_GT(in_values_line, 0) << "no values drawn";
    EXPECT_EQ(in_gap, 0) << "the count ran into the next column";
    end_main_content();
    end_window_frame(layout, "");
    HeadlessImGui::end_frame();
}

TEST(FittedTextSize, ShrinksOnlyWhatDoesNotFit)
{
    EXPECT_FLOAT_EQ(fitted_text_size(23.0f, 100.0f, 200.0f), 23.0f);
    // A text exactly as wide as its room still fits and keeps its size.
    EXPECT_FLOAT_EQ(fitted_text_size(23.0f, 200.0f, 200.0f), 23.0f);
    // The size shrinks in proportion to the room: 20 x 200 / 400 = 10.
    EXPECT_FLOAT_EQ(fitted_text_size(20.0f, 400.0f, 200.0f), 10.0f);
    EXPECT_FLOAT_EQ(fitted_text_size(20.0f, 400.0f, 0.0f), 20.0f) << "no room at all: left as it is";
}

} // namespace
