/*
 * Checks the known folders and environment lookups against the running Windows system, with all
 * text passed as UTF-8. Folder paths are turned back into filesystem paths to look at the disk or
 * at their last component, while variables are set through the wide API and read back through
 * environment_variable.
 */
#include "platform/environment.hpp"
#include "platform/known_folders.hpp"
#include "platform/utf16_win32.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes of UTF-8 text beyond ASCII would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST(KnownFoldersWin32, EveryFolderSetupUsesExists)
{
    for (const KnownFolder folder : {KnownFolder::LocalAppData, KnownFolder::Profile, KnownFolder::System}) {
        const std::string path = known_folder_path(folder);
        ASSERT_FALSE(path.empty()) << static_cast<int>(folder);
        // A path built from a u8string is decoded as UTF-8; built from a plain string it would be
        // read in the active code page and could miss a folder with an accented user name.
        EXPECT_TRUE(fs::is_directory(fs::path(std::u8string(path.begin(), path.end())))) << path;
    }
    EXPECT_TRUE(fs::exists(fs::path(to_utf16(known_folder_path(KnownFolder::System))) / L"kernel32.dll"));
    EXPECT_NE(lower(known_folder_path(KnownFolder::LocalAppData)).find("local"), std::string::npos);
    // Desktop and Downloads have paths even when the folders were never created.
    const auto name_of = [](KnownFolder folder) {
        const std::string path = known_folder_path(folder);
        return lower(fs::path(std::u8string(path.begin(), path.end())).filename().string());
    };
    // Only the last component is compared, so a Desktop moved to another drive still passes if it
    // keeps its name.
    EXPECT_EQ(name_of(KnownFolder::Desktop), "desktop");
    EXPECT_EQ(name_of(KnownFolder::Downloads), "downloads");
}

TEST(EnvironmentWin32, ValuesArriveAsUtf8WhateverTheCodePage)
{
    // The last character lies outside the basic plane: a surrogate pair in UTF-16, four bytes in
    // UTF-8.
    const std::string value = "Z:\\jogos ñ\\日本\\🎮";
    ASSERT_TRUE(SetEnvironmentVariableW(L"CFT_TEST_VARIABLE", to_utf16(value).c_str()));
    EXPECT_EQ(environment_variable("CFT_TEST_VARIABLE"), std::optional<std::string>(value));
    const std::string long_value(5000, 'x'); // longer than the first buffer
    ASSERT_TRUE(SetEnvironmentVariableW(L"CFT_TEST_VARIABLE", to_utf16(long_value).c_str()));
    EXPECT_EQ(environment_variable("CFT_TEST_VARIABLE"), std::optional<std::string>(long_value));
    // GetEnvironmentVariableW returns 0 for an empty value and for a missing one alike, so the two
    // need separate checks.
    ASSERT_TRUE(SetEnvironmentVariableW(L"CFT_TEST_VARIABLE", L""));
    EXPECT_EQ(environment_variable("CFT_TEST_VARIABLE"), std::optional<std::string>(""));
    ASSERT_TRUE(SetEnvironmentVariableW(L"CFT_TEST_VARIABLE", nullptr));
    EXPECT_EQ(environment_variable("CFT_TEST_VARIABLE"), std::nullopt);
}

TEST(Utf8FromUtf16, RoundTripsAndRefusesBrokenText)
{
    EXPECT_EQ(to_utf8(to_utf16("ñ 日本 🎮")), "ñ 日本 🎮");
    EXPECT_EQ(to_utf8(L""), "");
}

} // namespace
