// The language the real program speaks, natively and under Wine: the system's (LANG on Linux, which Wine turns into
// the user's UI language), with CFT_LANGUAGE over it. The monitor's window title tells which one it chose.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_run.hpp"
#include "setup_run.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr const char* english_title = "Crown Forge Tactics - PC build";
constexpr const char* portuguese_title = "Crown Forge Tactics - vers.*o para PC"; // a pattern: "ã" is two bytes

TEST(LanguageTest, TheSystemsLanguageUnlessTheSwitchSaysOtherwise)
{
    if (shell("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    TempFolder temp;
    // Wine takes the user's language from the C library's locale, which must exist: one of the test's own, made with
    // glibc's localedef and found through LOCPATH, leaves the machine's locales alone.
    const fs::path locales = temp.path / "locales";
    fs::create_directories(locales);
    if (shell("localedef -i pt_BR -f UTF-8 '" + (locales / "pt_BR.UTF-8").string() + "' 2> /dev/null") != 0)
        GTEST_SKIP() << "needs glibc's localedef and its pt_BR source (package locales)";
    const struct {
        const char* what;
        std::optional<std::string> lang;
        std::optional<std::string> cft_language;
        const char* title;
    } cases[] = {
        {"a Brazilian system", "pt_BR.UTF-8", std::nullopt, portuguese_title},
        {"a Portuguese system asked for English", "pt_BR.UTF-8", "en", english_title},
        {"an English system asked for Portuguese", "en_US.UTF-8", "pt-BR", portuguese_title},
    };
    for (const auto& c : cases) {
        ProgramRun run;
        run.args = {"--events", seen_by_program(temp.path / "none.jsonl")};
        run.working_folder = temp.path.string();
        run.env = {{"CFT_BUILD_UI_SCREENSHOT", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt},
                   {"LANG", c.lang}, {"CFT_LANGUAGE", c.cft_language}, {"LOCPATH", locales.string()}};
        ChildProcess* monitor = start_command({}, run);
        ASSERT_NE(monitor, nullptr) << c.what;
        std::string window;
        EXPECT_TRUE(window_shown(c.title, window)) << c.what;
        end_command(monitor);
    }
}

} // namespace
