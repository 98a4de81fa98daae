// The path helpers: the one form paths take inside the program (UTF-8 text) and the questions asked of it.
#include "platform/utf8_path.hpp"
#include "platform/path_limit.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "game_files.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Expected paths are put together with this, so the same assertions hold on both kinds of system.
const std::string sep = "\\";
#else
const std::string sep = "/";
#endif

TEST(Utf8Path, PartsOfAPath)
{
    // A path that ends in a separator has an empty name, and its parent is the same path without
    // that separator. The root is its own parent, and a bare name has an empty one.
    const struct {
        std::string path;
        std::string parent;
        std::string name;
    } cases[] = {
        {"/games/cft/base.nsp", "/games/cft", "base.nsp"},
        {"/jogos/日本/base ñ.nsp", "/jogos/日本", "base ñ.nsp"},
        {"base.nsp", "", "base.nsp"},
        {"", "", ""},
        {"/", "/", ""},
        {"/games/", "/games", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parent_folder(c.path), c.parent) << c.path;
        EXPECT_EQ(file_name_of(c.path), c.name) << c.path;
    }
}

TEST(Utf8Path, FolderNamedAlsoWithASeparatorAtItsEnd)
{
    EXPECT_EQ(folder_named("games/"), "games");
    EXPECT_EQ(folder_named("games"), "games");
    EXPECT_EQ(folder_named("/jogos/日本/"), "/jogos/日本");
    EXPECT_EQ(folder_named("/"), "/") << "the root names itself";
    EXPECT_EQ(folder_named(""), "");
}

TEST(Utf8Path, JoinedAndWrittenWithTheSystemsSeparator)
{
    // The separators inside the second part are rewritten too, not just the one put between the
    // parts.
    EXPECT_EQ(join_path("games", "build/setup-build.log"), "games" + sep + "build" + sep + "setup-build.log");
    // An empty folder adds no separator, which would have turned a relative name into one at the
    // root.
    EXPECT_EQ(join_path("", "setup.ini"), "setup.ini");
    EXPECT_EQ(native_separators("build/setup-build.log"), "build" + sep + "setup-build.log");
    EXPECT_EQ(native_separators("日本/ñ"), "日本" + sep + "ñ");
}

TEST(Utf8Path, WhatIsThere)
{
    const fixtures::TempFolder temp;
    // Converted explicitly because a path built from a narrow string on Windows is not read as
    // UTF-8 by default.
    const fs::path folder = temp.path / fixtures::from_utf8("pasta 日本");
    fs::create_directories(folder);
    fixtures::write_file(folder / "file.txt", "x");
    const struct {
        std::string path;
        bool file;
        bool folder;
    } cases[] = {
        {fixtures::utf8(folder / "file.txt"), true, false},
        {fixtures::utf8(folder), false, true},
        {fixtures::utf8(folder / "missing"), false, false},
        {"", false, false},
    };
    // Both questions are put to every path, so a folder must not pass as a file, and a missing or
    // empty path is neither.
    for (const auto& c : cases) {
        EXPECT_EQ(is_regular_file_at(c.path), c.file) << c.path;
        EXPECT_EQ(is_folder_at(c.path), c.folder) << c.path;
    }
}

TEST(PathLimit, WhatTheSystemCanName)
{
#ifdef _WIN32
    const std::size_t most = 32767; // UTF-16 units
    const std::string beyond_plane = "\xF0\x9F\x8E\xAE"; // two units
    EXPECT_TRUE(path_fits_system(std::string(most, 'a')));
    EXPECT_FALSE(path_fits_system(std::string(most + 1, 'a')));
    // 16383 characters of four bytes are 65532 bytes but only 32766 units, which fits. One more
    // character makes 32768 units, one over the limit, so a count of bytes or of characters would
    // fail one of the two checks.
    std::string wide;
    while (wide.size() < 4 * (most / 2)) wide += beyond_plane;
    EXPECT_TRUE(path_fits_system(wide)) << most / 2 << " characters of two units";
    EXPECT_FALSE(path_fits_system(wide + beyond_plane));
    EXPECT_TRUE(path_fits_system(std::string(3 * most, '\x80'))) << "continuation bytes are no units of their own";
#else
    // Linux's PATH_MAX of 4096 includes the terminating null, which leaves 4095 bytes for the path
    // itself.
    EXPECT_TRUE(path_fits_system(std::string(4095, 'a')));
    EXPECT_FALSE(path_fits_system(std::string(4096, 'a')));
#endif
    EXPECT_TRUE(path_fits_system(""));
}

} // namespace
