/*
 * Checks where the known folders lie on POSIX, as decided by HOME, the XDG variables,
 * user-dirs.dirs and the account database, and that a variable lookup tells empty from missing.
 * The first test changes the environment step by step and asks again after each change, so an
 * answer remembered from an earlier call would fail it.
 */
#include "platform/environment.hpp"
#include "platform/known_folders.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "environment_override.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

TEST(KnownFoldersPosix, FollowTheXdgVariablesAndUserDirs)
{
    const fixtures::TempFolder temp;
    const fs::path& root = temp.path;
    fs::create_directories(root / "config");
    // One entry needs $HOME expanded and the other is an absolute path to be taken as it is; the
    // comment line has to be skipped.
    std::ofstream(root / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                          "XDG_DESKTOP_DIR=\"$HOME/Área de trabalho\"\n"
                                                          "XDG_DOWNLOAD_DIR=\"/data/Transferências\"\n";
    EnvironmentOverride env;
    env.set("HOME", "/home/ana");
    env.set("XDG_CONFIG_HOME", (root / "config").c_str());
    env.set("XDG_DATA_HOME", "/data/share");
    EXPECT_EQ(known_folder_path(KnownFolder::LocalAppData), "/data/share");
    EXPECT_EQ(known_folder_path(KnownFolder::Profile), "/home/ana");
    EXPECT_EQ(known_folder_path(KnownFolder::Desktop), "/home/ana/Área de trabalho");
    EXPECT_EQ(known_folder_path(KnownFolder::Downloads), "/data/Transferências");
    // There is no system folder to name here, and the answer is an empty string.
    EXPECT_EQ(known_folder_path(KnownFolder::System), "");

    // Without user-dirs.dirs, and with a relative XDG_DATA_HOME (which the XDG rules ignore), the defaults.
    env.set("XDG_CONFIG_HOME", (root / "none").c_str());
    env.set("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(known_folder_path(KnownFolder::LocalAppData), "/home/ana/.local/share");
    EXPECT_EQ(known_folder_path(KnownFolder::Desktop), "/home/ana/Desktop");
    EXPECT_EQ(known_folder_path(KnownFolder::Downloads), "/home/ana/Downloads");
    // A missing variable must lead to the same default as the relative one above.
    env.set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(known_folder_path(KnownFolder::LocalAppData), "/home/ana/.local/share");

    // Without HOME, the account's home folder.
    env.set("HOME", nullptr);
    const passwd* account = getpwuid(getuid());
    // getpwuid gives null when the user id has no account entry, so this must stop the test before
    // pw_dir is read.
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(known_folder_path(KnownFolder::Profile), account->pw_dir);
    fs::remove_all(root);
}

TEST(EnvironmentPosix, SetEmptyAndMissingDiffer)
{
    EnvironmentOverride env;
    env.set("CFT_TEST_VARIABLE", "");
    EXPECT_EQ(environment_variable("CFT_TEST_VARIABLE"), std::optional<std::string>(""));
    env.set("CFT_TEST_VARIABLE", nullptr);
    EXPECT_EQ(environment_variable("CFT_TEST_VARIABLE"), std::nullopt);
}

} // namespace
