/*
 * Checks how find_setup_folder climbs from a start folder to the nearest one holding an entry
 * named build_script_name, looking in the start itself and the three folders above it. The fixture
 * makes a chain of four nested folders inside a temporary one; the tests put the script somewhere
 * on that chain and compare the returned path, which is empty when nothing is in reach.
 */
#include "setup/setup_places.hpp"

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

    fixtures::TempFolder temp;
    fs::path root = temp.path;
    // Members are initialised in declaration order, so temp has to come before root, and root
    // before deep.
    fs::path deep = root / "a" / "b" / "c" / "d";
};

TEST_F(SetupFolderTest, FindsTheScriptUpToThreeFoldersAbove)
{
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
        // A script left here would be nearer to deep than those of the later cases and would
        // answer for them.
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

TEST(SetupFolder, EmptyOrRootStartsEndWithoutAResult)
{
    EXPECT_EQ(find_setup_folder(""), "");
    EXPECT_EQ(find_setup_folder("/"), "");
}

} // namespace
