/*
 * Checks how command-line arguments and environment variables become launch options, an
 * application mode and settings. Arguments go through a table with one generated test per row;
 * each runs the parser and feeds its result to choose_mode, so both are checked together.
 * Environment settings are read through a lookup function, which lets the tests pass a map instead
 * of changing the process's own variables.
 */
#include "app/launch_options.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One command line and what it must give. The name also becomes part of the test's name, so it has
// to be unique and hold only letters, digits and underscores.
struct ArgsCase {
    const char* name;
    std::vector<const char*> args; // without the program name
    std::string events_path;
    int32_t watched_pid;
    AppMode mode;
};

// An option takes the next argument as its value whatever it looks like: in "--events --pid 5" the
// path is "--pid", the 5 is skipped and the pid stays 0. The pid is read as blanks, sign and
// digits up to the first other character, so "  -12x" gives -12; no digits give 0, and values out
// of range stop at the int32_t limits. Setup is expected exactly where the path is empty.
const ArgsCase args_cases[] = {
    {"none", {}, "", 0, AppMode::Setup},
    {"events_alone", {"--events"}, "", 0, AppMode::Setup},
    {"single_path", {"/tmp/e.jsonl"}, "", 0, AppMode::Setup},
    {"pid_without_events", {"--pid", "42"}, "", 42, AppMode::Setup},
    {"empty_events_with_pid", {"--events", "", "--pid", "42"}, "", 42, AppMode::Setup},
    {"events_only", {"--events", "e.jsonl"}, "e.jsonl", 0, AppMode::BuildMonitor},
    {"events_and_pid", {"--events", "e.jsonl", "--pid", "1234"}, "e.jsonl", 1234, AppMode::BuildMonitor},
    {"pid_first", {"--pid", "77", "--events", "e.jsonl"}, "e.jsonl", 77, AppMode::BuildMonitor},
    {"pid_not_a_number", {"--pid", "abc", "--events", "e.jsonl"}, "e.jsonl", 0, AppMode::BuildMonitor},
    {"unknown_first", {"--verbose", "--events", "e.jsonl"}, "e.jsonl", 0, AppMode::BuildMonitor},
    {"trailing_pid_has_no_value", {"--events", "e.jsonl", "--pid"}, "e.jsonl", 0, AppMode::BuildMonitor},
    {"events_twice", {"--events", "a.jsonl", "--events", "b.jsonl"}, "b.jsonl", 0, AppMode::BuildMonitor},
    {"value_that_looks_like_option", {"--events", "--pid", "5"}, "--pid", 0, AppMode::BuildMonitor},
    {"options_are_case_sensitive", {"--EVENTS", "e.jsonl"}, "", 0, AppMode::Setup},
    {"pid_blanks_and_sign", {"--events", "e", "--pid", "  -12x"}, "e", -12, AppMode::BuildMonitor},
    {"pid_plus_sign", {"--events", "e", "--pid", "+9"}, "e", 9, AppMode::BuildMonitor},
    {"pid_saturates_high", {"--events", "e", "--pid", "99999999999999999999"}, "e", INT32_MAX, AppMode::BuildMonitor},
    {"pid_saturates_low", {"--events", "e", "--pid", "-99999999999"}, "e", INT32_MIN, AppMode::BuildMonitor},
    {"pid_repeated_keeps_last", {"--pid", "1", "--pid", "2", "--events", "e"}, "e", 2, AppMode::BuildMonitor},
    {"skipped_argument_is_not_a_value", {"x", "--pid", "3", "--events", "e"}, "e", 3, AppMode::BuildMonitor},
};

class LaunchOptionsTest : public ::testing::TestWithParam<ArgsCase> {};

// argv gets a program name first, as the rows leave it out and parsing starts after it. It has no
// closing null pointer, so the parser must go by the count.
TEST_P(LaunchOptionsTest, ParsesLikeTheWalkRule)
{
    const ArgsCase& c = GetParam();
    std::vector<const char*> argv{"cft-recomp-setup"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const LaunchOptions options = parse_launch_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.events_path, c.events_path);
    EXPECT_EQ(options.watched_pid, c.watched_pid);
    EXPECT_EQ(choose_mode(options), c.mode);
}

INSTANTIATE_TEST_SUITE_P(Args, LaunchOptionsTest, ::testing::ValuesIn(args_cases),
                         [](const auto& param) { return std::string(param.param.name); });

// EXPECT_STREQ compares the characters; EXPECT_EQ would compare the pointers.
TEST(ModeTexts, NameTheWindowPerMode)
{
    EXPECT_STREQ(mode_texts(AppMode::BuildMonitor).window_title, "Crown Forge Tactics - PC build");
    EXPECT_STREQ(mode_texts(AppMode::BuildMonitor).app_name, "Crown Forge Tactics build");
    EXPECT_STREQ(mode_texts(AppMode::Setup).window_title, "CFT Recomp Setup");
    EXPECT_STREQ(mode_texts(AppMode::Setup).app_name, "CFT Recomp Setup");
}

using Environment = std::map<std::string, std::string>;

// The settings from an environment that holds only these variables.
LaunchSettings settings_in(const Environment& environment)
{
    // An unset variable is nullopt and a set but empty one is "": an empty
    // GAMESCOPE_WAYLAND_DISPLAY still means gamescope, while an empty CFT_SETUP_AUTOBUILD means
    // off.
    return launch_settings_from([&](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    });
}

TEST(LaunchSettings, ReadFromTheEnvironmentOnce)
{
    // autobuild stays off when unset, empty or exactly "0", so "00", " 0" and "no" turn it on. The
    // in-app browser needs "1" or a gamescope session, and the backdrop cache is on by default
    // until "0" turns it off.
    const struct {
        const char* what;
        Environment environment;
        bool autobuild;
        bool in_app_browser;
        bool backdrop_cache;
        bool gamescope;
    } cases[] = {
        {"nothing set", {}, false, false, true, false},
        {"autobuild empty", {{"CFT_SETUP_AUTOBUILD", ""}}, false, false, true, false},
        {"autobuild 0", {{"CFT_SETUP_AUTOBUILD", "0"}}, false, false, true, false},
        {"autobuild 00", {{"CFT_SETUP_AUTOBUILD", "00"}}, true, false, true, false},
        {"autobuild space 0", {{"CFT_SETUP_AUTOBUILD", " 0"}}, true, false, true, false},
        {"autobuild no", {{"CFT_SETUP_AUTOBUILD", "no"}}, true, false, true, false},
        {"browser asked", {{"CFT_IN_APP_BROWSER", "1"}}, false, true, true, false},
        {"browser not 1", {{"CFT_IN_APP_BROWSER", "yes"}}, false, false, true, false},
        {"gamescope by desktop", {{"XDG_CURRENT_DESKTOP", "GameScope"}}, false, true, true, true},
        {"gamescope by display", {{"GAMESCOPE_WAYLAND_DISPLAY", ""}}, false, true, true, true},
        {"another desktop", {{"XDG_CURRENT_DESKTOP", "KDE"}}, false, false, true, false},
        {"cache off", {{"CFT_BACKDROP_CACHE", "0"}}, false, false, false, false},
        {"cache on", {{"CFT_BACKDROP_CACHE", "1"}}, false, false, true, false},
    };
    for (const auto& c : cases) {
        const LaunchSettings settings = settings_in(c.environment);
        EXPECT_EQ(settings.autobuild, c.autobuild) << c.what;
        EXPECT_EQ(settings.in_app_browser, c.in_app_browser) << c.what;
        EXPECT_EQ(settings.backdrop_cache, c.backdrop_cache) << c.what;
        EXPECT_EQ(settings.gamescope, c.gamescope) << c.what;
        // No row sets the variables behind these two, and unset must stay nullopt and not become
        // an empty string.
        EXPECT_EQ(settings.screenshot_path, std::nullopt) << c.what;
        EXPECT_EQ(settings.files_folder, std::nullopt) << c.what;
    }
    // Non-ASCII text and backslashes must come through unchanged.
    const LaunchSettings settings =
        settings_in({{"CFT_BUILD_UI_SCREENSHOT", "shot ñ.bmp"}, {"CFT_SETUP_FOLDER", "/dump/日本"},
                     {"OneDrive", "C:\\Users\\Ana\\OneDrive"}});
    EXPECT_EQ(settings.screenshot_path, "shot ñ.bmp");
    EXPECT_EQ(settings.files_folder, "/dump/日本");
    EXPECT_EQ(settings.onedrive, "C:\\Users\\Ana\\OneDrive");
    EXPECT_EQ(settings_in({}).onedrive, std::nullopt);
    EXPECT_FALSE(settings.debug_renderer);
    EXPECT_TRUE(settings_in({{"CFT_DEBUG_RENDERER", "1"}}).debug_renderer);
    EXPECT_FALSE(settings_in({{"CFT_DEBUG_RENDERER", "yes"}}).debug_renderer);
}

} // namespace
