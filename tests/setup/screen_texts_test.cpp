// The rules behind setup's screens: what is still needed, how rows look, how paths are shortened, end-screen texts.
#include "setup/screen_texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/palette.hpp"

namespace {

ChoiceEvaluation evaluation_of(PackageVerdict base, PackageVerdict update, bool keys_ok)
{
    ChoiceEvaluation evaluation;
    evaluation.evaluated = {"b", "u", "k", ""};
    evaluation.base.verdict = base;
    evaluation.update.verdict = update;
    evaluation.keys.named_keys = keys_ok;
    return evaluation;
}

TEST(StillNeeded, ListsWhatIsMissingInOrder)
{
    constexpr uint64_t us = us_release.base_id;
    constexpr uint64_t jp = japanese_release.base_id;
    const PackageVerdict none{};
    const PackageVerdict us_base{PackageKind::BaseGame, us};
    const PackageVerdict us_update{PackageKind::UpdatePackage, us};
    const PackageVerdict jp_update{PackageKind::UpdatePackage, jp};
    const struct {
        const char* what;
        PackageVerdict base, update;
        bool keys;
        const char* needed;
    } cases[] = {
        {"nothing chosen", none, none, false, "the base game, update 1.5.0, your prod.keys"},
        {"all there", us_base, us_update, true, ""},
        {"the other release's update", us_base, jp_update, true, "update 1.5.0"},
        {"other release and no keys", us_base, jp_update, false, "update 1.5.0, your prod.keys"},
        {"a wrong base but a valid update", {PackageKind::DlcPackage, us}, us_update, true, "the base game"},
        {"the update in the base row", us_update, us_update, false, "the base game, your prod.keys"},
        {"only keys missing", us_base, us_update, false, "your prod.keys"},
    };
    for (const auto& c : cases) {
        const ChoiceEvaluation evaluation = evaluation_of(c.base, c.update, c.keys);
        EXPECT_EQ(still_needed(file_rows({"b", "u", "k", ""}, evaluation)), c.needed) << c.what;
        EXPECT_EQ(choices_ready(evaluation), std::string(c.needed).empty()) << c.what;
    }
}

TEST(RowLook, GreenGreyOrRed)
{
    const struct {
        bool good, empty, dlc;
        bool filled;
        ImU32 marker, verdict;
    } cases[] = {
        {true, false, false, true, palette::good_green, palette::good_green},
        {true, false, true, true, palette::good_green, palette::good_green},
        {false, true, false, false, palette::text_dim, palette::text_muted},
        {false, false, true, false, palette::text_dim, palette::text_muted}, // the DLC row never turns red
        {false, true, true, false, palette::text_dim, palette::text_muted},
        {false, false, false, false, palette::error_red, palette::error_red},
    };
    for (const auto& c : cases) {
        const RowLook look = row_look(c.good, false, c.empty, c.dlc);
        EXPECT_EQ(look.filled_marker, c.filled) << c.good << c.empty << c.dlc;
        EXPECT_EQ(look.marker, c.marker) << c.good << c.empty << c.dlc;
        EXPECT_EQ(look.verdict, c.verdict) << c.good << c.empty << c.dlc;
    }
}

TEST(ShortenPath, FromTheLeftInStepsOfFiveBytes)
{
    const auto bytes = [](std::string_view text) { return static_cast<float>(text.size()); }; // 1 px a byte
    const struct {
        std::string path;
        float room;
        std::string shown;
    } cases[] = {
        {"/a/b/c.nsp", 100.0f, "/a/b/c.nsp"},                     // fits
        {"12345678", 1.0f, "12345678"},                           // 8 bytes or less: never shortened
        {"123456789", 1.0f, "...9"},                              // one step, then 4 bytes: stop
        {"0123456789abcdefghij", 15.0f, "...89abcdefghij"},       // the first step drops 8 bytes
        {"0123456789abcdefghij", 10.0f, "...defghij"},            // the second drops 5 more
        {"0123456789abcdefghij", 0.0f, "...ij"},                  // until 8 bytes or less
        {"/games/\xE6\x97\xA5\xE6\x9C\xAC/base.nsp", 18.0f, "...\xE6\x9C\xAC/base.nsp"}, // never inside a character
        {"\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5x", 8.0f, "...\xE6\x97\xA5x"},
    };
    for (const auto& c : cases) EXPECT_EQ(shorten_path(c.path, c.room, bytes), c.shown) << c.path << " in " << c.room;
}

TEST(ShortenPath, EveryResultIsWholeUtf8)
{
    const auto bytes = [](std::string_view text) { return static_cast<float>(text.size()); };
    const std::string path = "C:\\Jogos\\\xC3\xB1\xC3\xB1\\\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x8E\xAE\xF0\x9F\x8E\xAE\\base.nsp";
    for (float room = 0; room < 60; room += 1) {
        const std::string shown = shorten_path(path, room, bytes);
        ASSERT_GE(shown.size(), 1u);
        const std::size_t text_start = shown.rfind("...", 0) == 0 ? 3 : 0;
        EXPECT_NE(static_cast<unsigned char>(shown[text_start]) & 0xC0, 0x80) << room << ": " << shown;
        const std::string tail = shown.substr(text_start);
        EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << "the end of the path, whole";
    }
}

// The step-by-step shortening, as the texts are defined: for comparing the searched result with.
std::string shortened_step_by_step(std::string_view path, float room)
{
    std::string shown(path);
    while (shown.size() > 8 && static_cast<float>(shown.size()) > room) {
        std::size_t cut = 8;
        while (cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) ++cut;
        shown = "..." + shown.substr(cut);
    }
    return shown;
}

TEST(ShortenPath, ALongPathCostsAFewMeasurementsAndGivesTheSameText)
{
    const auto path_of = [](std::size_t bytes) {
        std::string path;
        for (int i = 0; path.size() < bytes; ++i) path += (i % 7 == 0) ? "/\xE6\x97\xA5\xC3\xB1" : "/folder";
        return path;
    };
    int measured = 0;
    const auto bytes = [&](std::string_view text) {
        ++measured;
        return static_cast<float>(text.size());
    };
    // The same texts as step by step (which copies the rest at every step, so the path is kept short here).
    const std::string path = path_of(20000);
    for (const float room : {0.0f, 7.0f, 9.0f, 64.0f, 500.0f, 19990.0f, 20000.0f})
        EXPECT_EQ(shorten_path(path, room, bytes), shortened_step_by_step(path, room)) << room;

    const std::string long_path = path_of(std::size_t{1} << 20);
    for (const float room : {0.0f, 7.0f, 64.0f, 500.0f, 70000.0f, 1048000.0f}) {
        measured = 0;
        const std::string shown = shorten_path(long_path, room, bytes);
        EXPECT_LE(static_cast<float>(shown.size()), std::max(room, 8.0f)) << room;
        EXPECT_LE(measured, 24) << "measurements for a 1\u00A0MB path in " << room;
    }
}

TEST(EndScreenTexts, ReadyStoppedAndTheMessageColour)
{
    ProgressModel model;
    EXPECT_EQ(ready_text(model), "Start it from here, from a desktop shortcut, or with cft.exe in the game folder.");
    model.started = true;
    model.start_time = 1000.0;
    model.last_event_time = 1000.0 + 25 * 60 + 4;
    EXPECT_EQ(ready_text(model),
              "Built in 25\u00A0min. Start it from here, from a desktop shortcut, or with cft.exe in the game folder.");
    model.last_event_time = 900.0;
    EXPECT_EQ(ready_text(model).substr(0, 13), "Built in 0\u00A0s");

    EXPECT_EQ(stopped_reason(model), "See the build log for the reason.");
    model.error_text = "Disk full";
    EXPECT_EQ(stopped_reason(model), "Disk full");
}

// The bottom row of the files screen never overlaps, whatever the window's width and scale: "Back to Play" keeps its
// 200 x scale, the check button and then the build button give way down to what their labels need.
TEST(FilesButtonRow, NothingOverlapsAtAnySize)
{
    using namespace files_buttons;
    constexpr float build_least = 110.0f; // "Build the game" with its padding, at the base size
    constexpr float check_least = 140.0f;
    for (const float k : {0.7f, 1.0f, 1.5f, 2.0f}) {
        // From the content width at the smallest window (about 400 px at 0.7) upwards.
        for (float width = 400.0f * k / 0.7f; width <= 1600.0f * k; width += 7.0f) {
            for (const bool back : {false, true}) {
                const FilesButtonRow row = files_button_row(width, k, back, build_least * k, check_least * k);
                const std::string where = "k " + std::to_string(k) + ", width " + std::to_string(width) +
                                          (back ? ", with Back to Play" : "");
                const float left_end = back ? row.back_x + back_width * k : row.build_width;
                EXPECT_FLOAT_EQ(row.back_x, row.build_width + gap * k) << where;
                EXPECT_LE(left_end + gap * k, row.check_x + 0.01f) << where;
                EXPECT_FLOAT_EQ(row.check_x + row.check_width, width) << where;
                EXPECT_LE(row.build_width, std::min(build_width * k, width / 2) + 0.01f) << where;
                EXPECT_LE(row.check_width, check_width * k + 0.01f) << where;
                EXPECT_GE(row.build_width, build_least * k - 0.01f) << where;
                EXPECT_GE(row.check_width, check_least * k - 0.01f) << where;
            }
        }
    }
    // With room, every button has its own width.
    const FilesButtonRow roomy = files_button_row(1000.0f, 1.0f, true, build_least, check_least);
    EXPECT_EQ(roomy.build_width, build_width);
    EXPECT_EQ(roomy.check_width, check_width);
    EXPECT_EQ(roomy.back_x, build_width + gap);
    // The base size's 646 px with Back to Play: the check button narrows first, then the build button.
    const FilesButtonRow base = files_button_row(646.0f, 1.0f, true, build_least, check_least);
    EXPECT_EQ(base.check_width, check_least);
    EXPECT_EQ(base.build_width, 646.0f - gap - back_width - gap - check_least);
}

} // namespace
