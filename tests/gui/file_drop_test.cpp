// Files dragged from a file manager onto the real program (the XDND protocol, through SDL as from a user): the files
// screen's main card turns gold while they hover, each dropped file lands in its row and is saved, a file that is
// nothing of the game is named, and the monitor takes no drop.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "game_files.hpp"
#include "program_run.hpp"
#include "setup_run.hpp"
#include "screen_layout.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;
using namespace screen_layout;

namespace {

bool is_gold(SDL_Color c)
{
    return c.r > 180 && c.g > 140 && c.b < 140;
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

    std::string drop_command(const std::string& window, const std::vector<fs::path>& paths, int hover_ms = 0) const
    {
        std::string command = drop_tool + " " + window + " --hover-ms " + std::to_string(hover_ms);
        for (const fs::path& path : paths) command += " '" + path.string() + "'";
        return command;
    }
    // The border pixel of the main card in a grab of the window.
    SDL_Color border_colour(const std::string& window, const char* name)
    {
        const fs::path shot = temp.path / name;
        EXPECT_EQ(shell("import -window " + window + " 'BMP3:" + shot.string() + "'"), 0);
        SDL_Surface* surface = SDL_LoadBMP(shot.string().c_str());
        SDL_Color c{};
        if (surface == nullptr) {
            ADD_FAILURE() << "no grab of the window";
            return c;
        }
        SDL_ReadSurfacePixel(surface, main_card_left, border_y, &c.r, &c.g, &c.b, &c.a);
        SDL_DestroySurface(surface);
        return c;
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
    const std::string window = window_id_of("CFT Recomp Setup");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(is_gold(border_colour(window, "before.bmp"))) << "a hairline before anything is dragged";

    // Hovering with the keys file: gold until the drop.
    ProgramRun hover;
    ChildProcess* dragging = start_command({"sh", "-c", drop_command(window, {dump / "prod.keys"}, 2000)}, hover);
    ASSERT_NE(dragging, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(is_gold(border_colour(window, "hover.bmp"))) << "the main card is highlighted while files hover";
    EXPECT_EQ(wait_command(dragging, 20000), std::optional<int>(0)) << "the drop was not taken";
    end_command(dragging);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(is_gold(border_colour(window, "after.bmp"))) << "the highlight ends with the drop";

    EXPECT_EQ(shell(drop_command(window, {dump / "readme.txt", dump / "DLC" / "extra.nsp", dump / "update.nsp",
                                          dump / "base.nsp"})),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string expected = "# CFT Recomp Setup: the files you picked (paths only; nothing is copied)\n"
                                 "base=" + seen_by_program(dump / "base.nsp") + "\n"
                                 "dlc_dir=" + seen_by_program(dump / "DLC") + "\n"
                                 "keys=" + seen_by_program(dump / "prod.keys") + "\n"
                                 "update=" + seen_by_program(dump / "update.nsp") + "\n";
    EXPECT_EQ(read_text(settings_file(temp.path / "data")), expected);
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
    const std::string window = window_id_of("Crown Forge Tactics - PC build");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ProgramRun hover;
    ChildProcess* dragging = start_command({"sh", "-c", drop_command(window, {temp.path / "prod.keys"}, 1500)}, hover);
    ASSERT_NE(dragging, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(is_gold(border_colour(window, "hover.bmp"))) << "no highlight in the monitor";
    wait_command(dragging, 20000);
    end_command(dragging);
    EXPECT_FALSE(wait_command(monitor, 500).has_value()) << "the monitor goes on";
    EXPECT_FALSE(fs::exists(settings_file(temp.path / "data"))) << "nothing is saved";
    end_command(monitor);
}

} // namespace
