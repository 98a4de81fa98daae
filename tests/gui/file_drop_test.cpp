// Files dragged from a file manager onto the real program (the XDND protocol, through SDL as from a user): the files
// screen's main card turns gold while they hover, each dropped file lands in its row and is saved, a file that is
// nothing of the game is named, and the monitor takes no drop.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "game_files.hpp"
#include "program_run.hpp"
#include "setup_run.hpp"
#include "screen_layout.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;
using namespace screen_layout;

namespace {

bool is_gold(SDL_Color c)
{
    return c.r > 180 && c.g > 140 && c.b < 140;
}
bool drawn(SDL_Color top) // the background's top colour; a window not drawn yet is black
{
    return std::abs(top.r - 9) <= 3 && std::abs(top.g - 18) <= 3 && std::abs(top.b - 42) <= 3;
}

class FileDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drop_tool = std::getenv("CFT_XDND_DROP") ? std::getenv("CFT_XDND_DROP") : "";
        if (drop_tool.empty() || shell("command -v xdotool > /dev/null && command -v import > /dev/null") != 0)
            GTEST_SKIP() << "needs cft-xdnd-drop, xdotool and ImageMagick's import";
        std::error_code error;
        fs::remove(settings_file(temp.path / "data"), error); // the prefix's settings must not leak in
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove(settings_file(temp.path / "data"), error);
    }

    // The drag of these paths; with a hover file, it hovers from the file's creation until its removal.
    std::string drop_command(const std::string& window, const std::vector<fs::path>& paths,
                             const fs::path& hover_file = {}) const
    {
        std::string command = drop_tool + " " + window;
        if (!hover_file.empty()) command += " --hover-file '" + hover_file.string() + "'";
        for (const fs::path& path : paths) command += " '" + path.string() + "'";
        return command;
    }
    // The top left and the border pixel of the main card in a grab of the window; nullopt when the grab failed.
    struct Look {
        SDL_Color top;
        SDL_Color border;
    };
    std::optional<Look> look(const std::string& window)
    {
        const fs::path shot = temp.path / "grab.bmp";
        if (shell("import -window " + window + " 'BMP3:" + shot.string() + "'") != 0) return std::nullopt;
        SDL_Surface* surface = SDL_LoadBMP(shot.string().c_str());
        if (surface == nullptr) return std::nullopt;
        Look seen{};
        SDL_ReadSurfacePixel(surface, 2, 1, &seen.top.r, &seen.top.g, &seen.top.b, &seen.top.a);
        SDL_ReadSurfacePixel(surface, main_card_left, border_y, &seen.border.r, &seen.border.g, &seen.border.b,
                             &seen.border.a);
        SDL_DestroySurface(surface);
        return seen;
    }
    // Waits until a grab of the window shows a drawn frame (the background's dark blue at the top) whose main card's
    // border is gold or not, as asked.
    testing::AssertionResult border_turns(const std::string& window, bool gold, const char* what)
    {
        return wait_until(
            [&] {
                const std::optional<Look> seen = look(window);
                return seen && drawn(seen->top) && is_gold(seen->border) == gold;
            },
            wait_limit, what, std::chrono::milliseconds(100));
    }

    TempFolder temp;
    std::string drop_tool;
};

TEST_F(FileDropTest, DroppedFilesLandInTheirRowsAndAreSaved)
{
    const SetupFolder folder = make_setup_folder(temp.path, false);
    const fs::path dump = temp.path / from_utf8("Jogos ñ");
    write_package(dump / "base.nsp", us_base);
    write_package(dump / "update.nsp", us_update);
    write_package(dump / "DLC" / "extra.nsp", us_dlc);
    write_keys(dump / "prod.keys");
    write_file(dump / "readme.txt", "not a package\n");

    ProgramRun run = setup_run(folder, temp.path / "unused.bmp");
    run.env.emplace_back("CFT_BUILD_UI_SCREENSHOT", std::nullopt);
    run.env.emplace_back("LC_ALL", "C.UTF-8");
    ChildProcess* program = start_command({}, run);
    ASSERT_NE(program, nullptr);
    std::string window;
    ASSERT_TRUE(window_shown("CFT Recomp Setup", window));
    EXPECT_TRUE(border_turns(window, false, "a drawn main card with its hairline, before anything is dragged"));

    // Hovering with the keys file: gold until the drop.
    const fs::path hovering = temp.path / "hovering";
    ChildProcess* dragging = start_command({"sh", "-c", drop_command(window, {dump / "prod.keys"}, hovering)}, {});
    ASSERT_NE(dragging, nullptr);
    EXPECT_TRUE(border_turns(window, true, "the main card's highlight while files hover"));
    fs::remove(hovering); // drops
    EXPECT_EQ(wait_command(dragging, wait_limit_ms), std::optional<int>(0)) << "the drop was not taken";
    end_command(dragging);
    EXPECT_TRUE(border_turns(window, false, "the highlight to end with the drop"));

    EXPECT_EQ(shell(drop_command(
                  window, {dump / "readme.txt", dump / "DLC" / "extra.nsp", dump / "update.nsp", dump / "base.nsp"})),
              0);
    const std::string expected = "# CFT Recomp Setup: the files you picked (paths only; nothing is copied)\n"
                                 "base=" + seen_by_program(dump / "base.nsp") + "\n"
                                 "dlc_dir=" + seen_by_program(dump / "DLC") + "\n"
                                 "keys=" + seen_by_program(dump / "prod.keys") + "\n"
                                 "update=" + seen_by_program(dump / "update.nsp") + "\n";
    const fs::path saved = settings_file(temp.path / "data");
    EXPECT_TRUE(wait_until([&] { return read_text(saved) == expected; }, wait_limit, "the dropped files saved"));
    EXPECT_EQ(read_text(saved), expected);
    end_command(program);
}

TEST_F(FileDropTest, TheMonitorTakesNoDrop)
{
    write_keys(temp.path / "prod.keys");
    ProgramRun run;
    run.args = {"--events", seen_by_program(temp.path / "events.jsonl")};
    run.env = {{"CFT_BUILD_UI_SCREENSHOT", std::nullopt}, {"XDG_DATA_HOME", (temp.path / "data").string()}};
    run.working_folder = temp.path.string();
    ChildProcess* monitor = start_command({}, run);
    ASSERT_NE(monitor, nullptr);
    std::string window;
    ASSERT_TRUE(window_shown("Crown Forge Tactics - PC build", window));
    EXPECT_TRUE(border_turns(window, false, "a drawn main card"));
    const fs::path hovering = temp.path / "hovering";
    ChildProcess* dragging = start_command({"sh", "-c", drop_command(window, {temp.path / "prod.keys"}, hovering)}, {});
    ASSERT_NE(dragging, nullptr);
    EXPECT_TRUE(wait_until([&] { return fs::exists(hovering); }, wait_limit, "the monitor to answer the hover"));
    // Nothing to wait for: a few frames' grabs while the files hover must all be plain.
    for (int grab = 0; grab < 5; ++grab) {
        const std::optional<Look> seen = look(window);
        ASSERT_TRUE(seen) << "no grab of the window";
        EXPECT_FALSE(is_gold(seen->border)) << "no highlight in the monitor";
    }
    fs::remove(hovering);
    EXPECT_EQ(wait_command(dragging, wait_limit_ms), std::optional<int>(0)) << "the drop was not answered";
    end_command(dragging);
    EXPECT_FALSE(wait_command(monitor, 500).has_value()) << "the monitor goes on";
    EXPECT_FALSE(fs::exists(settings_file(temp.path / "data"))) << "nothing is saved";
    end_command(monitor);
}

} // namespace
