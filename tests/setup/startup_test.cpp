// Setup's start: the setup folder, restored choices, the folder searches, the built record and the automatic build.
#include "setup/startup.hpp"

#include <gtest/gtest.h>

#include "game_files.hpp"
#include "text/texts.hpp"
#include "setup/choice_updates.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Each test gets its own temporary folder, holding a setup folder with the build script and, apart
// from it, the application data folder. A test first puts files, settings or a release name in
// place, then calls start, which reads launch and leaves the result in a SetupState.
class SetupStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The space and the accented letter send every path of these tests through the UTF-8
        // conversions.
        setup_folder = temp.path / from_utf8("CFT Recomp é");
        // The script is what marks the setup folder: the start looks for it from the program
        // folder upwards and fails without it.
        write_file(setup_folder / "gerar-cft.ps1", "# build\n");
        // The slash at the end must not survive: the first test expects places.setup_folder to
        // equal the folder without it.
        launch.program_folder = utf8(setup_folder) + "/";
        launch.local_app_data = utf8(temp.path / "AppData");
        // Counts the requests instead of building. It captures the fixture, so launch must not be
        // used after the test object is gone.
        launch.start_build = [this](SetupState&) { ++builds_started; };
    }
    fs::path settings() { return temp.path / "AppData" / "CFT-Recomp" / "setup.ini"; }
    // A ready set of files in folder: base, update, keys.
    FileChoices put_game(const fs::path& folder, uint64_t base = us_base)
    {
        write_package(folder / "base.nsp", base);
        // An update's id is its base game's plus 0x800, which makes these two packages a pair.
        write_package(folder / "update.nsp", base + 0x800);
        write_keys(folder / "prod.keys");
        return {utf8(folder / "base.nsp"), utf8(folder / "update.nsp"), utf8(folder / "prod.keys"), ""};
    }
    // Runs the start to its settled end: the message is checked on both outcomes, and the start-up
    // search has finished before a test reads choices, notice or settings.
    bool start(SetupState& state)
    {
        std::string message;
        const bool started = init_setup_with(state, launch, message);
        EXPECT_EQ(message, started ? "" : tr_format(TextId::script_missing, {build_script_name}));
        finish_startup_search(state); // start-up's search runs off the main thread
        return started;
    }

    TempFolder temp;
    fs::path setup_folder;
    SetupLaunch launch;
    int builds_started = 0;
};

TEST_F(SetupStart, PathsAndRestoredChoices)
{
    // None of these four names is an existing file: saved choices come back as they were written,
    // without a look at the disk.
    save_choices(utf8(settings()), {"b", "u", "k", "d"});
    // The line end, here CR and LF, is not part of the release name expected below.
    write_file(setup_folder / "RELEASE", "v1.5.0\r\n");
    SetupState state;
    ASSERT_TRUE(start(state));
    EXPECT_EQ(from_utf8(state.places.setup_folder), setup_folder);
    EXPECT_EQ(state.places.release, "v1.5.0");
    EXPECT_EQ(from_utf8(state.places.settings_path), settings());
    EXPECT_EQ(from_utf8(state.places.events_path), (setup_folder / "build" / "build-events.jsonl").make_preferred());
    EXPECT_EQ(from_utf8(state.places.log_path), (setup_folder / "build" / "setup-build.log").make_preferred());
    EXPECT_EQ(from_utf8(state.places.built_record_path), (setup_folder / "build" / "setup-built.ini").make_preferred());
    EXPECT_EQ(from_utf8(state.places.game_folder), setup_folder / "Jogar no PC");
    EXPECT_EQ(from_utf8(state.places.game_exe), (setup_folder / "Jogar no PC" / "cft.exe").make_preferred());
    EXPECT_EQ(state.follower.reader.events_path, state.places.events_path);
    EXPECT_EQ(state.choices, (FileChoices{"b", "u", "k", "d"}));
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    // Restoring does not judge the choices; the evaluation still holds its initial mark after the
    // start.
    EXPECT_EQ(state.evaluation.evaluated.base, never_evaluated);
    EXPECT_EQ(builds_started, 0);
}

TEST_F(SetupStart, ASavedPathTooLongForTheSystemIsLeftOut)
{
    // A slash and 1,048,576 letters, far beyond the path length that common systems accept.
    const std::string endless = "/" + std::string(std::size_t{1} << 20, 'x');
    save_choices(utf8(settings()), {endless, "u", "k", "d"});
    SetupState state;
    ASSERT_TRUE(start(state));
    // Only the path that is too long is emptied; the other three choices are kept.
    EXPECT_EQ(state.choices, (FileChoices{"", "u", "k", "d"}));
    EXPECT_EQ(state.notice, (Notice{tr(TextId::path_too_long), NoticeKind::Problem}));
}

TEST_F(SetupStart, NoScriptWithinFourFoldersStopsWithTheMessage)
{
    // The program folder itself counts as the first of the four. From a/b/c the search passes c, b
    // and a and finds the script in the fourth, the setup folder; from a/b/c/d that folder would
    // be the fifth.
    launch.program_folder = utf8(setup_folder / "a" / "b" / "c" / "d");
    // Creates a/b/c on the way, which the second start uses.
    fs::create_directories(from_utf8(launch.program_folder));
    SetupState state;
    EXPECT_FALSE(start(state));
    launch.program_folder = utf8(setup_folder / "a" / "b" / "c");
    EXPECT_TRUE(start(state));
}

TEST_F(SetupStart, GameFilesFolderIsSearchedOnlyWithoutASavedBaseGame)
{
    const FileChoices found = put_game(setup_folder / "Game Files");
    {
        SetupState state;
        ASSERT_TRUE(start(state));
        EXPECT_EQ(state.choices, found);
        EXPECT_EQ(choices_from_ini(read_ini(utf8(settings()))), found) << "the search saves";
    }
    // A saved base game is enough to prevent the search, even one that does not exist: update and
    // keys stay empty although the folder has both.
    save_choices(utf8(settings()), {"saved base", "", "", ""});
    SetupState state;
    ASSERT_TRUE(start(state));
    EXPECT_EQ(state.choices, (FileChoices{"saved base", "", "", ""}));
}

// What start-up's search found is taken even when it cannot be saved, and the screen says so.
TEST_F(SetupStart, AStartUpSearchWhoseResultCannotBeSavedSaysSo)
{
    const FileChoices found = put_game(setup_folder / "Game Files");
    // With a folder at that path there are no settings to read, so the search runs, and writing
    // its result fails.
    fs::create_directories(settings()); // a folder where the settings file goes
    SetupState state;
    ASSERT_TRUE(start(state));
    EXPECT_EQ(state.choices, found);
    EXPECT_EQ(state.notice.text, "Your choices could not be saved (a folder of that name is in the way).");
    EXPECT_EQ(state.notice.kind, NoticeKind::Problem);
}

TEST_F(SetupStart, AFileNamedGameFilesIsNotSearched)
{
    write_file(setup_folder / "Game Files", "not a folder");
    write_keys(setup_folder / "prod.keys"); // what a search of it would find beside it
    SetupState state;
    ASSERT_TRUE(start(state));
    EXPECT_EQ(state.choices, FileChoices{});
    EXPECT_FALSE(fs::exists(settings())) << "no search, nothing saved";
}

TEST_F(SetupStart, TheFolderFromTheEnvironmentHasTheLastWord)
{
    put_game(setup_folder / "Game Files");
    const FileChoices named = put_game(temp.path / from_utf8("Jogos 日本"), jp_base);
    // An unset variable and an empty one both mean that no folder was named. The first pass saves
    // what it found, so the second begins with a saved base game.
    for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
        launch.files_folder = value;
        SetupState state;
        ASSERT_TRUE(start(state));
        EXPECT_EQ(state.choices.base, utf8(setup_folder / "Game Files" / "base.nsp"));
    }
    // The settings now hold the choices from Game Files, so the named folder has to replace a
    // saved base game as well, both in the state and on disk.
    launch.files_folder = utf8(temp.path / from_utf8("Jogos 日本"));
    SetupState state;
    ASSERT_TRUE(start(state));
    EXPECT_EQ(state.choices, named);
    EXPECT_EQ(choices_from_ini(read_ini(utf8(settings()))), named);
}

TEST_F(SetupStart, ReadyScreenOnlyForTheBuildOfTheseChoices)
{
    const FileChoices choices = put_game(temp.path / "dump");
    save_choices(utf8(settings()), choices);
    const fs::path exe = setup_folder / "Jogar no PC" / "cft.exe";
    const fs::path record = setup_folder / "build" / "setup-built.ini";
    enum class Exe { None, File, Folder };
    // The ready screen needs a regular file as executable and a record whose signature matches the
    // current release and choices. Without a RELEASE file the release counts as "dev", so a record
    // made for "dev" no longer matches once the file says v2.
    const struct {
        const char* what;
        Exe exe;
        std::string release_file; // empty: none
        std::string signature;    // empty: no record
        SetupScreen screen;
    } cases[] = {
        {"built from these choices", Exe::File, "", build_signature("dev", choices), SetupScreen::Ready},
        {"game executable deleted", Exe::None, "", build_signature("dev", choices), SetupScreen::Files},
        {"a folder where the executable goes", Exe::Folder, "", build_signature("dev", choices), SetupScreen::Files},
        {"no record", Exe::File, "", "", SetupScreen::Files},
        {"another release since", Exe::File, "v2\n", build_signature("dev", choices), SetupScreen::Files},
        {"the new release built", Exe::File, "v2\n", build_signature("v2", choices), SetupScreen::Ready},
        {"other choices", Exe::File, "", build_signature("dev", {choices.base, choices.update, "x", ""}),
         SetupScreen::Files},
    };
    for (const auto& c : cases) {
        // The cases share one setup folder, so each begins without the files of the one before.
        // The executable may be a folder by then, hence remove_all.
        fs::remove_all(exe);
        fs::remove(record);
        fs::remove(setup_folder / "RELEASE");
        // Two bytes will do: the file has to be there, not to run.
        if (c.exe == Exe::File) write_file(exe, "MZ");
        if (c.exe == Exe::Folder) fs::create_directories(exe);
        if (!c.release_file.empty()) write_file(setup_folder / "RELEASE", c.release_file);
        if (!c.signature.empty()) write_ini(utf8(record), {{"built", c.signature}});
        SetupState state;
        ASSERT_TRUE(start(state));
        EXPECT_EQ(state.view.screen, c.screen) << c.what;
    }
}

TEST_F(SetupStart, AutomaticBuildOnlyWhenAskedAndTheChoicesAreReady)
{
    const FileChoices ready = put_game(temp.path / "dump");
    // A base game and an update from different regions: all three files exist, yet the set is not
    // ready.
    const FileChoices mixed{ready.base, utf8(temp.path / "jp update.nsp"), ready.keys, ""};
    write_package(temp.path / "jp update.nsp", jp_update);
    const struct {
        bool asked;
        FileChoices choices;
        bool starts;
    } cases[] = {
        {false, ready, false},
        {true, ready, true},
        {true, mixed, false},
        {true, FileChoices{}, false},
        {true, {ready.base, ready.update, "", ""}, false},
    };
    for (const auto& c : cases) {
        // Replaces the settings of the case before, as the choices reach the start only through
        // this file. The case with empty choices finds nothing either, because this setup folder
        // has no Game Files.
        save_choices(utf8(settings()), c.choices);
        launch.autobuild = c.asked;
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        builds_started = 0;
        SetupState state;
        ASSERT_TRUE(start(state));
        EXPECT_EQ(builds_started, c.starts ? 1 : 0) << c.asked << " " << c.choices.update;
        // The build's start looks at the place's notes (a folder it cannot write to holds it): they are there.
        if (c.starts) {
            EXPECT_GT(state.place.needed_bytes, 0u) << "the place was looked at before the automatic build";
        }
    }
}

} // namespace
