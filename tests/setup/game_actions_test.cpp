// Play, the desktop shortcut and the messages they leave.
#include "setup/game_actions.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "game_files.hpp"
#include "test_files.hpp"
#include "platform/com.hpp"
#include "platform/desktop_link.hpp"
#include "platform/known_folders.hpp"
#include "process_helpers.hpp"
#include "setup/setup_state.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#endif

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// On systems other than Windows the tests get a desktop inside their own folder. On Windows
// nothing redirects it, so the shortcut goes to the real desktop until TearDown removes it.
class GameActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.places.game_folder = utf8(temp.path / "Jogar no PC");
        // Only the path is set. No file is made there, so Play has nothing to start.
        state.places.game_exe = utf8(temp.path / "Jogar no PC" / "cft.exe");
#ifndef _WIN32
        // A desktop of this test's own: the XDG user directories name it.
        fs::create_directories(temp.path / "Área de trabalho");
        // Names the desktop through $HOME and with a letter outside ASCII, so both the expansion
        // and the UTF-8 path are exercised.
        write_file(temp.path / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Área de trabalho\"\n");
        // The environment belongs to the whole process, so TearDown has to put both variables back
        // for the tests that follow.
        set_environment("HOME", utf8(temp.path));
        set_environment("XDG_CONFIG_HOME", utf8(temp.path / "config"));
#endif
        com_initialize_thread();
    }
    void TearDown() override
    {
        std::error_code error;
        // Removed before the environment is restored: afterwards the same call would name the link
        // on the user's own desktop. The error code keeps a link that was never made from
        // throwing.
        fs::remove(from_utf8(desktop_link_path({game_title, "", "", ""})), error);
        com_uninitialize_thread();
#ifndef _WIN32
        set_environment("HOME", saved_home);
        set_environment("XDG_CONFIG_HOME", saved_config);
#endif
    }
    // Copies the value, since the pointer from getenv may not survive a later change of the
    // environment. An unset variable stays distinct from an empty one.
    static std::optional<std::string> saved(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // These initializers run when the fixture is constructed, before SetUp changes the variables.
    std::optional<std::string> saved_home = saved("HOME");
    std::optional<std::string> saved_config = saved("XDG_CONFIG_HOME");
    TempFolder temp;
    SetupState state;
};

TEST_F(GameActions, PlayWithoutTheGameNamesTheMissingFile)
{
    EXPECT_EQ(play_built_game(state.places),
              (Notice{"The game could not be started: " + state.places.game_exe, NoticeKind::Problem}));
    state.places.game_exe.clear();
    // With no path known the message simply ends after the colon.
    EXPECT_EQ(play_built_game(state.places), (Notice{"The game could not be started: ", NoticeKind::Problem}));
    open_game_folder(state.places); // a folder that does not exist: nothing to show, nothing thrown
    state.places.game_folder.clear();
    open_game_folder(state.places);
}

TEST_F(GameActions, TheShortcutIsMadeAndReplaced)
{
    const fs::path link = from_utf8(desktop_link_path({game_title, "", "", ""}));
    EXPECT_EQ(utf8(link.stem()), "Crown Forge Tactics");
    const Notice made{"Shortcut \"Crown Forge Tactics\" added to the desktop.", NoticeKind::Good};
    EXPECT_EQ(make_desktop_shortcut(state.places), made);
    ASSERT_TRUE(fs::exists(link)) << utf8(link);
    const std::string first = read_text(link);
    // Spoils the link, so the comparison below passes only if the second call really wrote the
    // file again.
    write_file(link, "broken");
    EXPECT_EQ(make_desktop_shortcut(state.places), made);
    EXPECT_EQ(read_text(link), first) << "written again over the old one";
#ifndef _WIN32
    EXPECT_EQ(first, "[Desktop Entry]\nType=Application\nName=Crown Forge Tactics\n"
                     "Comment=Crown Forge Tactics (CFT Recomp)\nExec=\"" +
                         state.places.game_exe + "\"\nPath=" + state.places.game_folder + "\nTerminal=false\n");
    // The struct keyword is needed because a function of the same name hides the type.
    struct stat info {};
    ASSERT_EQ(stat(utf8(link).c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR) << "desktops start only launchers marked executable";
    // The validator runs only where it is installed; elsewhere the exact text above is the whole
    // check.
    if (std::system("command -v desktop-file-validate > /dev/null 2>&1") == 0) {
        // Single quotes keep a path with spaces as one argument.
        const std::string command = "desktop-file-validate '" + utf8(link) + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
#endif
}

#ifndef _WIN32
TEST_F(GameActions, ExecQuotingOfAnAwkwardPath)
{
    state.places.game_exe = utf8(temp.path) + "/a \"b\" $c `d` 100% \\e/cft.exe";
    make_desktop_shortcut(state.places);
    const std::string text = read_text(from_utf8(desktop_link_path({game_title, "", "", ""})));
    // Two layers of escaping: quoting puts a backslash before each quote, dollar sign, backtick
    // and backslash, then the file's string rules double every backslash. A quote thus gets two
    // backslashes before it, and the single backslash before e becomes four. The percent sign is
    // doubled because Exec uses it for field codes.
    EXPECT_NE(text.find("Exec=\"" + utf8(temp.path) + "/a \\\\\"b\\\\\" \\\\$c \\\\`d\\\\` 100%% \\\\\\\\e/cft.exe\"\n"),
              std::string::npos)
        << text;
}

TEST_F(GameActions, NoDesktopFolderMeansNoShortcut)
{
    // The folder is empty, so a plain remove is enough. user-dirs.dirs still names it, which
    // leaves a desktop that is known but does not exist.
    fs::remove(temp.path / "Área de trabalho");
    EXPECT_EQ(make_desktop_shortcut(state.places), (Notice{"The shortcut could not be made.", NoticeKind::Problem}));
}
#endif

} // namespace
