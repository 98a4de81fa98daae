// How a label fits a fixed-width button: as the style draws it while it leaves the margin, else centred with less
// padding, else smaller down to the floor, else noted as cut.
#include "ui/text_fit.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TextFit, LabelsAreCentredShrunkOrNotedAsCut)
{
    constexpr float padding = 16.0f;
    constexpr float margin = 5.0f;
    const struct {
        const char* what;
        float natural;
        float width;
        LabelFit expected;
        bool noted;
    } cases[] = {
        {"fits with its padding", 100.0f, 150.0f, {1.0f, -1.0f, false}, false},
        {"off centre, the margin kept", 125.0f, 150.0f, {1.0f, -1.0f, false}, false}, // 16 + 125 + 5 <= 150
        {"needs centring", 132.0f, 150.0f, {1.0f, 9.0f, false}, false},
        {"fills the button less the margins", 140.0f, 150.0f, {1.0f, 5.0f, false}, false},
        {"shrinks a little", 160.0f, 150.0f, {140.0f / 160.0f, 5.0f, false}, false},
        {"shrinks near the floor", 164.0f, 150.0f, {140.0f / 164.0f, 5.0f, false}, false},
        {"too long even at the floor", 200.0f, 150.0f, {1.0f, -1.0f, true}, true},
        {"no room at all", 10.0f, 8.0f, {1.0f, -1.0f, true}, true},
    };
    keep_cut_texts(true);
    take_cut_texts();
    for (const auto& c : cases) {
        const LabelFit fit = fit_label(c.what, c.natural, c.width, padding, margin);
        EXPECT_NEAR(fit.share, c.expected.share, 1e-4) << c.what;
        EXPECT_NEAR(fit.padding, c.expected.padding, 1e-3) << c.what;
        EXPECT_EQ(fit.cut, c.expected.cut) << c.what;
        const std::vector<std::string> noted = take_cut_texts();
        EXPECT_EQ(noted.size(), c.noted ? 1u : 0u) << c.what;
        if (c.noted && !noted.empty()) {
            EXPECT_EQ(noted.front().rfind(c.what, 0), 0u) << noted.front();
        }
    }
}

// A text in free room (a step's label beside the rail): as it is, smaller down to the floor, or noted and left to
// its place to shorten.
TEST(TextFit, TextsInFreeRoomShrinkToTheFloorThenAreCut)
{
    const struct {
        const char* what;
        float natural;
        float room;
        float share;
    } cases[] = {
        {"fits", 200.0f, 200.0f, 1.0f},
        {"a little long", 220.0f, 200.0f, 200.0f / 220.0f},
        {"at the floor", 200.0f, 170.0f, 0.85f},
        {"past the floor", 200.0f, 169.0f, 0.0f},
        {"no room", 50.0f, -4.0f, 0.0f},
    };
    keep_cut_texts(true);
    take_cut_texts();
    for (const auto& c : cases) {
        EXPECT_NEAR(fitting_share(c.what, c.natural, c.room), c.share, 1e-5) << c.what;
        EXPECT_EQ(take_cut_texts().size(), c.share == 0.0f ? 1u : 0u) << c.what;
    }
    keep_cut_texts(false);
}

// The program draws a text that does not fit every frame; without a check asking, nothing piles up.
TEST(TextFit, NothingIsKeptUnlessAsked)
{
    keep_cut_texts(false);
    for (int frame = 0; frame < 1000; ++frame) fit_label("far too long", 500.0f, 100.0f, 16.0f, 5.0f);
    note_cut_text("a step label", 300.0f, 200.0f);
    EXPECT_TRUE(take_cut_texts().empty());

    keep_cut_texts(true);
    note_cut_text("a step label", 300.0f, 200.0f);
    EXPECT_EQ(take_cut_texts(), std::vector<std::string>{"a step label (needs 300 px, has 200 px)"});
    keep_cut_texts(false);
}

} // namespace
