/*
 * Checks how setup finds the folder with its build script and how its paths follow from that
 * folder. The fixture lays out four nested folders under a temporary root; the search cases put
 * the script at some level and look upwards from the deepest one. The paths test works on made-up
 * folders instead, passing a setup and a data folder to setup_places_in and comparing the results.
 * The last test covers starts that offer nothing to climb.
 */
#include "setup/choices/places.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

class SetupFolderTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(deep); }

    void put_script(const fs::path& folder) { std::ofstream(folder / build_script_name) << "# build\n"; }

    // Declared first because root and deep are initialised from it, and members are built in the
    // order of their declaration.
    fixtures::TempFolder temp;
    fs::path root = temp.path;
    fs::path deep = root / "a" / "b" / "c" / "d";
};

TEST_F(SetupFolderTest, FindsTheScriptUpToThreeFoldersAbove)
{
    // The search starts in d and climbs at most three times, to c, b and a. The root would be the
    // fourth step, so a script there is not found.
    const struct {
        fs::path script_folder_rel; // relative to root
        bool found;
    } cases[] = {{"a/b/c/d", true}, {"a/b/c", true}, {"a/b", true}, {"a", true}, {".", false}};
    for (const auto& c : cases) {
        const fs::path folder = (root / c.script_folder_rel).lexically_normal();
        put_script(folder);
        const std::string found = find_setup_folder(deep.string() + "/");
        if (c.found)
            EXPECT_EQ(fs::path(found), folder) << c.script_folder_rel;
        else
            EXPECT_EQ(found, "") << c.script_folder_rel;
        // The rounds go from the deepest folder upwards, so a script left behind would be nearer
        // than the next one and win.
        fs::remove(folder / build_script_name);
    }
}

TEST_F(SetupFolderTest, NearestFolderWinsAndAnyEntryCounts)
{
    put_script(root / "a");
    fs::create_directory(root / "a" / "b" / "c" / build_script_name); // a folder of that name counts too
    EXPECT_EQ(fs::path(find_setup_folder(deep.string())), (root / "a" / "b" / "c"));
}

TEST_F(SetupFolderTest, StartWithoutTrailingSeparatorIsTheFolderItself)
{
    put_script(deep);
    EXPECT_EQ(fs::path(find_setup_folder(deep.string())), deep);
}

// Every path of a setup folder, each from one place: the build's files all in its build folder, the game's beside it,
// the settings in the data folder.
TEST(SetupPlaces, EveryPathFromTheSetupAndDataFolders)
{
    const fs::path setup = fs::path("/games/CFT Recomp");
    const fs::path data = fs::path("/home/ana/.local/share");
    const SetupPlaces places = setup_places_in(fixtures::utf8(setup), fixtures::utf8(data));
    const struct {
        const std::string& path;
        fs::path expected;
    } cases[] = {
        {places.build_folder, setup / "build"},
        {places.events_path, setup / "build" / "build-events.jsonl"},
        {places.log_path, setup / "build" / "setup-build.log"},
        {places.built_record_path, setup / "build" / "setup-built.ini"},
        {places.build_lock_path, setup / "build" / "build.lock"},
        {places.game_folder, setup / "Jogar no PC"},
        {places.game_exe, setup / "Jogar no PC" / "cft.exe"},
        {places.settings_path, data / "CFT-Recomp" / "setup.ini"},
        {places.check_record_path, data / "CFT-Recomp" / "checked-files.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixtures::from_utf8(c.path), fs::path(c.expected).make_preferred()) << c.expected;
    EXPECT_EQ(places.release, "dev") << "no RELEASE file there";
}

TEST(SetupFolder, EmptyOrRootStartsEndWithoutAResult)
{
    EXPECT_EQ(find_setup_folder(""), "");
    // The parent of "/" is "/" itself, so a climb has to notice that it no longer moves.
    EXPECT_EQ(find_setup_folder("/"), "");
}

} // namespace
