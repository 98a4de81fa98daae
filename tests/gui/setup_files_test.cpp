// Setup mode as a user starts it: the real program finds the game files named by CFT_SETUP_FOLDER and in its own
// "Game Files" folder, and writes setup.ini into the per-user data folder before its screenshot exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game_files.hpp"
#include "test_files.hpp"
#include "program_run.hpp"
#include "setup_run.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Checks which files win when two folders offer a base game: the US package from the folder in the
// environment must end up in setup.ini, not the Japanese one lying in "Game Files".
TEST(SetupFiles, TheFolderSearchesAtStartWriteSetupIni)
{
    const TempFolder temp;
    // The extracted archive: the script, the program, and a "Game Files" folder with the Japanese release.
    const fs::path setup = temp.path / from_utf8("CFT Recomp ñ");
    write_file(setup / "gerar-cft.ps1", "# build script\n");
    const fs::path program = setup / fs::path(program_under_test()).filename();
    // The copy is what gets run, since the program's own "Game Files" folder is looked for beside
    // the executable; running the original in place would miss the tree built here.
    fs::copy_file(program_under_test(), program);
    write_package(setup / "Game Files" / "jp base.nsp", jp_base);
    // The folder the environment names: the US release, DLC in a subfolder, keys beside them.
    const fs::path dump = temp.path / from_utf8("Jogos 日本 🎮");
    write_package(dump / "Crown Forge Tactics.nsp", us_base);
    // Written with 0 where the other packages get a named constant, yet the expected text below
    // still lists this file under update=.
    write_package(dump / "update [0100A7C2095D8800].nsp", 0);
    write_package(dump / "DLC" / "dlc1.nsp", us_dlc);
    write_keys(dump / "prod.keys");

    const fs::path data_home = temp.path / "data";
    const fs::path ini = settings_file(data_home);
    ASSERT_FALSE(ini.empty()) << "no user folder in the Wine prefix";
    // A line setup did not pick itself, there before the start; it has to survive the rewrite of
    // the file.
    write_file(ini, "window=kept\n");

    ProgramRun run;
    run.program = program.string();
    // The home and data variables point into the temporary folder to keep the user's own settings
    // out of the run, and nullopt removes an inherited CFT_SETUP_AUTOBUILD, which would otherwise
    // reach the program.
    run.env = {{"CFT_BUILD_UI_SCREENSHOT", (temp.path / "shot.bmp").string()},
               {"CFT_SETUP_FOLDER", seen_by_program(dump)},
               {"CFT_SETUP_AUTOBUILD", std::nullopt},
               {"HOME", (temp.path / "home").string()},
               {"XDG_DATA_HOME", data_home.string()},
               {"XDG_CONFIG_HOME", (temp.path / "config").string()},
               {"LC_ALL", "C.UTF-8"}};
    run.working_folder = temp.path.string();
    const ProgramResult result = run_program(run);
    // Checked first because a run that timed out keeps exit_code at -1, which would say nothing
    // about the program itself.
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_TRUE(fs::exists(temp.path / "shot.bmp"));

    // The whole file is compared, so order counts too: the keys stand alphabetically, with the
    // kept window line last. Paths go through seen_by_program because the program writes them in
    // its own form, and DLC is recorded as the folder, not as dlc1.nsp.
    const std::string expected = "# CFT Recomp Setup: the files you picked (paths only; nothing is copied)\n"
                                 "base=" + seen_by_program(dump / "Crown Forge Tactics.nsp") + "\n"
                                 "dlc_dir=" + seen_by_program(dump / "DLC") + "\n"
                                 "keys=" + seen_by_program(dump / "prod.keys") + "\n"
                                 "update=" + seen_by_program(dump / "update [0100A7C2095D8800].nsp") + "\n"
                                 "window=kept\n";
    EXPECT_EQ(read_text(ini), expected);
    // Under Wine this file lies in the prefix rather than in the temporary folder, so it would
    // outlive the test and feed its choices to the next one.
    fs::remove(ini);
}

TEST(SetupFiles, AnAutomaticBuildRunsToTheReadyScreen)
{
    const TempFolder temp;
    const fs::path setup = temp.path / "CFT Recomp";
    write_file(setup / "gerar-cft.ps1", "# build script\n");
    // This text comes back in the build record checked at the end, as "built=v1.5-test|" followed
    // by the base game's path.
    write_file(setup / "RELEASE", "v1.5-test\n");
    const fs::path program = setup / fs::path(program_under_test()).filename();
    fs::copy_file(program_under_test(), program);
    write_package(setup / "Game Files" / "base.nsp", us_base);
    write_package(setup / "Game Files" / "update.nsp", us_update);
    write_keys(setup / "Game Files" / "prod.keys");
    const fs::path data_home = temp.path / "data";
    const fs::path ini = settings_file(data_home);
    ASSERT_FALSE(ini.empty());
    std::error_code error;
    // With the error_code overload a failed removal does not throw, and a file that is not there
    // is no error.
    fs::remove(ini, error); // no saved choices: the Game Files folder is searched
    ASSERT_FALSE(install_powershell(temp.path / "bin").empty()) << "CFT_FAKE_BUILD names no stand-in";

    const char* path = std::getenv("PATH");
    ProgramRun run;
    run.program = program.string();
    run.env = {{"CFT_BUILD_UI_SCREENSHOT", (temp.path / "shot.bmp").string()},
               {"CFT_SETUP_FOLDER", std::nullopt},
               {"CFT_SETUP_AUTOBUILD", "1"},
               {"CFT_FAKE_SCENARIO", std::nullopt},
               {"CFT_FAKE_SPEED", "40"},
               {"CFT_FAKE_UNITS", "30"},
               {"PATH", (temp.path / "bin").string() + ":" + (path ? path : "")},
               {"HOME", (temp.path / "home").string()},
               {"XDG_DATA_HOME", data_home.string()},
               {"XDG_CONFIG_HOME", (temp.path / "config").string()}};
    run.working_folder = temp.path.string();
    // Twice the default of 90 seconds, as this run includes a whole build.
    run.timeout_seconds = 180;
    const ProgramResult result = run_program(run);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_TRUE(fs::exists(temp.path / "shot.bmp")) << "the screenshot waits for the end of the build";

    // Three files left by the build are checked separately: the record ties release and base game
    // together, the log names the base game used, and the events must contain a "done", which an
    // exit code of 0 alone would not show.
    const std::string record = read_text(setup / "build" / "setup-built.ini");
    const std::string base = seen_by_program(setup / "Game Files" / "base.nsp");
    EXPECT_NE(record.find("built=v1.5-test|" + base + "|"), std::string::npos) << record;
    const std::string log = read_text(setup / "build" / "setup-build.log");
    EXPECT_NE(log.find("Base game:  " + base), std::string::npos) << log;
    EXPECT_NE(read_text(setup / "build" / "build-events.jsonl").find("\"type\":\"done\""), std::string::npos);
    fs::remove(ini, error);
}

} // namespace
