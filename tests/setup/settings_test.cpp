// The key=value settings text, setup.ini, the build signature and the release tag.
#include "setup/choices/settings.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>

#include "game_files.hpp"
#include "test_files.hpp"
#include "platform/file_replace.hpp"
#include "process_helpers.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// The choices are compared whole, but the entries in other are only looked up one by one, so an
// unexpected extra entry in the parsed map would not fail a row.
TEST(ParseIni, LinesAsTheFileHasThem)
{
    // Two rows depend on how their literals are written. The byte-order mark is a literal of its
    // own because the hex escape would otherwise take the b and a of "base" as further digits. The
    // binary row gives its length, 14, because a std::string built from the bare literal would end
    // at the NUL after "base=a".
    const struct {
        const char* what;
        std::string text;
        FileChoices choices;
        IniMap other; // entries beyond the four choices
    } cases[] = {
        {"CR LF", "base=a\r\nupdate=b\r\n", {"a", "b", "", ""}, {}},
        {"second equals", "base=C:\\x=y\\g.nsp\n", {"C:\\x=y\\g.nsp", "", "", ""}, {}},
        {"comment", "#base=x\nkeys=k\n", {"", "", "k", ""}, {}},
        {"key with trailing space", "base =x\n", {}, {{"base ", "x"}}},
        {"leading space", " base=x\n", {}, {{" base", "x"}}},
        {"CRs at the end go: spaces and tabs stay", "base=a  \r\nupdate=b\t\r\r\nkeys=k \n", {"a  ", "b\t", "k ", ""},
         {}},
        {"a byte-order mark before the first key", "\xEF\xBB\xBF" "base=x\n", {"x", "", "", ""}, {}},
        {"duplicate key: the later wins", "base=first\nbase=second\n", {"second", "", "", ""}, {}},
        {"capital B", "Base=x\n", {}, {{"Base", "x"}}},
        {"no equals", "base\n\n=\n", {}, {{"", ""}}},
        {"no final line feed", "dlc_dir=d", {"", "", "", "d"}, {}},
        {"empty value", "keys=\n", {}, {{"keys", ""}}},
        {"non-ASCII", "base=/jogos/ñ/日本/🎮.nsp\n", {"/jogos/ñ/日本/🎮.nsp", "", "", ""}, {}},
        {"binary", std::string("base=a\0b\nx\xFF=1\n", 14), {std::string("a\0b", 3), "", "", ""}, {{"x\xFF", "1"}}},
    };
    for (const auto& c : cases) {
        const IniMap map = parse_ini(c.text);
        EXPECT_EQ(choices_from_ini(map), c.choices) << c.what;
        for (const auto& [key, value] : c.other) {
            const auto found = map.find(key);
            // This has to be an ASSERT: the next line dereferences found, which must not be the
            // end iterator.
            ASSERT_NE(found, map.end()) << c.what << ": " << key;
            EXPECT_EQ(found->second, value) << c.what;
        }
    }
}

// Byte order compares unsigned bytes, as std::string does: Z (0x5A) comes before b (0x62), and
// 0xC3 comes after u (0x75). A signed comparison would put the \xC3\xA9 key first.
TEST(FormatIni, CommentThenEntriesInByteOrderWithLineFeeds)
{
    const IniMap map{{"update", "u"}, {"base", "b"}, {"keys", ""}, {"dlc_dir", "d"}, {"Zeta", "z"}, {"\xC3\xA9", "e"}};
    EXPECT_EQ(format_ini(map), "# CFT Recomp Setup: the files you picked (paths only; nothing is copied)\n"
                               "Zeta=z\nbase=b\ndlc_dir=d\nkeys=\nupdate=u\n\xC3\xA9=e\n");
    // The round trip holds because the heading starts with # and is dropped in parsing, while the
    // empty keys= line comes back as an entry with an empty value.
    EXPECT_EQ(parse_ini(format_ini(map)), map);
}

// GoogleTest builds a new fixture object for each test, so no test sees the files of another.
class SettingsFiles : public ::testing::Test {
protected:
    TempFolder temp;
};

TEST_F(SettingsFiles, SavingKeepsOtherEntriesAndWritesAllFourChoices)
{
    const fs::path ini = temp.path / from_utf8("Dados ñ 日本") / "CFT-Recomp" / "setup.ini";
    save_choices(utf8(ini), {"/g/é.nsp", "", "", ""}); // creates the folders
    EXPECT_EQ(read_text(ini), "# CFT Recomp Setup: the files you picked (paths only; nothing is copied)\n"
                             "base=/g/é.nsp\ndlc_dir=\nkeys=\nupdate=\n");

    // Binary mode keeps these bytes as written on Windows too. The next save has to read them
    // back: the CR after "big" goes, the comment is lost, and "Base" stays beside "base" because
    // keys are case-sensitive.
    std::ofstream(ini, std::ios::app | std::ios::binary) << "window=big\r\nBase=kept\n# a comment goes\n";
    save_choices(utf8(ini), {"b", "u", "k", "d"});
    EXPECT_EQ(read_text(ini), "# CFT Recomp Setup: the files you picked (paths only; nothing is copied)\n"
                             "Base=kept\nbase=b\ndlc_dir=d\nkeys=k\nupdate=u\nwindow=big\n");
    EXPECT_EQ(choices_from_ini(read_ini(utf8(ini))), (FileChoices{"b", "u", "k", "d"}));

    // Nothing but the file itself is left in its folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(ini.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// Failures are forced at different stages: no temporary name free, a rename that cannot succeed,
// and a target path that cannot exist. After the first and the last, setup.ini is compared with
// the text read before them.
TEST_F(SettingsFiles, AFailedWriteLeavesTheOldFileWhole)
{
    const fs::path ini = temp.path / "setup.ini";
    save_choices(utf8(ini), {"old", "", "", ""});
    const std::string before = read_text(ini);
    const auto entry_count = [&] {
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path)) ++entries;
        return entries;
    };

    // No temporary file can be created (folders stand at every name it may take): the old file is untouched.
    for (int attempt = 0; attempt < temporary_names_tried; ++attempt)
        fs::create_directory(from_utf8(temporary_name(utf8(ini), attempt)));
    // Folders now hold the names for attempts 0 to temporary_names_tried - 1, so write_ini runs
    // out of names before it has written anything.
    EXPECT_FALSE(write_ini(utf8(ini), {{"base", "new"}}));
    EXPECT_EQ(read_text(ini), before);
    // The blocking folders must go before the next step. Otherwise that write would fail for want
    // of a temporary name and never reach the rename, and the entry count below would include
    // them.
    for (int attempt = 0; attempt < temporary_names_tried; ++attempt)
        fs::remove(from_utf8(temporary_name(utf8(ini), attempt)));

    // The rename fails (a folder that is not empty stands at the target): the temporary file goes away.
    fs::create_directories(temp.path / "taken.ini" / "inside");
    EXPECT_FALSE(write_ini(utf8(temp.path / "taken.ini"), {{"base", "new"}}));
    // The iterator does not descend, so "inside" is not counted. A third entry would be a
    // temporary file left behind by the failed rename.
    EXPECT_EQ(entry_count(), 2) << "setup.ini and taken.ini; no temporary file";

    // Below a file instead of a folder, or no path at all: nothing is written and nothing is thrown.
    EXPECT_FALSE(write_ini(utf8(ini / "setup.ini"), {{"base", "x"}}));
    EXPECT_FALSE(write_ini("", {{"base", "x"}}));
    EXPECT_EQ(read_text(ini), before);
}

TEST_F(SettingsFiles, MissingOrOversizedFilesReadAsEmpty)
{
    EXPECT_TRUE(read_ini(utf8(temp.path / "missing.ini")).empty());
    EXPECT_TRUE(read_ini(utf8(temp.path)).empty()); // a folder
    const fs::path big = temp.path / "big.ini";
    write_file(big, "base=x\n");
    // Growing the file pads it with zero bytes, so it still starts with a valid entry and only its
    // size, one byte over the limit, can make it read as empty.
    fs::resize_file(big, settings_size_limit + 1);
    EXPECT_TRUE(read_ini(utf8(big)).empty());
    // Exactly at the limit the file is read. The zero padding forms a last line without an equals
    // sign, so it adds nothing and base is still x.
    fs::resize_file(big, settings_size_limit);
    EXPECT_EQ(read_ini(utf8(big)).at("base"), "x");
}

TEST_F(SettingsFiles, AnOversizedFileIsKeptAsideBeforeTheSave)
{
    const fs::path ini = temp.path / "setup.ini";
    write_file(ini, "base=old\nnotes=kept\n");
    fs::resize_file(ini, settings_size_limit + 1);
    const std::string oversized = read_text(ini);
    // The first name for a set-aside file is taken beforehand, so the save has to move on to the
    // one ending in -2.
    write_file(temp.path / "setup.ini.too-large", "an earlier one");

    const FileChoices choices{"b", "u", "k", ""};
    EXPECT_TRUE(save_choices(utf8(ini), choices));
    EXPECT_EQ(choices_from_ini(read_ini(utf8(ini))), choices);
    EXPECT_EQ(read_text(temp.path / "setup.ini.too-large"), "an earlier one") << "never replaced";
    EXPECT_EQ(read_text(temp.path / "setup.ini.too-large-2"), oversized) << "kept whole beside it";

    // A file at the limit is ours: read and rewritten in place, nothing set aside.
    fs::resize_file(ini, settings_size_limit);
    EXPECT_TRUE(save_choices(utf8(ini), choices));
    // The second save would have used the next free name, -3, had it treated a file of exactly the
    // limit as too large.
    EXPECT_FALSE(fs::exists(temp.path / "setup.ini.too-large-3"));
}

// Every path the program takes comes back the same after a save and a restart.
TEST_F(SettingsFiles, EveryStorablePathComesBackWhole)
{
    // Each path holds something that parsing treats specially elsewhere: spaces or tabs at an end,
    // a second equals sign, a leading #, or a byte-order mark, which counts only at the start of
    // the file and here follows "base=".
    const std::string paths[] = {
        "/games/folder ending in spaces  ", " /leading space", "C:\\x=y\\base.nsp", "#not a comment",
        "/tab\tinside\t", "/jogos/ñ/日本/🎮.nsp", "\xEF\xBB\xBF/a name that starts like a byte-order mark",
    };
    const std::string ini = utf8(temp.path / "setup.ini");
    for (const std::string& path : paths) {
        ASSERT_TRUE(storable_path(path));
        // The added letters vary where the special characters stand. With "/tab\tinside\t" the
        // base value ends in a tab, while in the update value the u follows that tab and puts it
        // inside the text.
        const FileChoices choices{path, path + "u", "k" + path, path};
        ASSERT_TRUE(save_choices(ini, choices));
        EXPECT_EQ(choices_from_ini(read_ini(ini)), choices) << path;
    }
    // These cannot survive the format: a line feed would end the entry early, and a carriage
    // return at the end of a line is stripped in parsing. One in the middle is refused as well.
    for (const std::string path : {"/a\nb", "/a\rb", "/ends with\r"}) EXPECT_FALSE(storable_path(path)) << path;
}

// A save that cannot be made says why and loses nothing that was there.
TEST_F(SettingsFiles, WhatCannotBeSavedIsSaidAndLosesNothing)
{
    const FileChoices choices{"b", "u", "k", ""};
    std::string reason;
    const fs::path folder_in_the_way = temp.path / "folder" / "setup.ini";
    fs::create_directories(folder_in_the_way / "inside");
    EXPECT_FALSE(save_choices(utf8(folder_in_the_way), choices, &reason));
    EXPECT_EQ(reason, "a folder of that name is in the way");
    EXPECT_TRUE(fs::exists(folder_in_the_way / "inside"));

#ifndef _WIN32
    // A link is written through: the link stays, its target gets the choices and keeps its other entries.
    const fs::path real = temp.path / "real.ini";
    write_file(real, "other=kept\n");
    const fs::path link = temp.path / "link" / "setup.ini";
    fs::create_directories(link.parent_path());
    // A relative link target is resolved from the folder of the link, not from the working
    // directory, so "../real.ini" leads from "link" back to the file in temp.
    fs::create_symlink("../real.ini", link);
    EXPECT_TRUE(save_choices(utf8(link), choices));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(choices_from_ini(read_ini(utf8(real))), choices);
    EXPECT_EQ(read_ini(utf8(real)).at("other"), "kept");

    // A link to something that is no file (here a FIFO) is not written through, nor replaced: it is said.
    const fs::path fifo = temp.path / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path to_fifo = temp.path / "to-fifo" / "setup.ini";
    fs::create_directories(to_fifo.parent_path());
    fs::create_symlink(fifo, to_fifo);
    // Opening a FIFO can block until something opens its other end, so the call runs under a time
    // limit: a write that tried to open it would fail the test instead of hanging it.
    EXPECT_TRUE(passes_within(
        [&] {
            std::string fifo_reason;
            return !write_ini(utf8(to_fifo), {{"base", "x"}}, &fifo_reason) &&
                   fifo_reason == "something that is not a file has its name";
        },
        10));
    EXPECT_TRUE(fs::is_symlink(to_fifo));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    // Unreadable, or in a folder that cannot be written: nothing changes, the reason is given. Root reads and
    // writes everything, so the saves run as an unprivileged user.
    const fs::path locked = temp.path / "locked.ini";
    write_file(locked, "other=kept\n");
    fs::permissions(locked, fs::perms::none);
    const fs::path closed = temp.path / "closed";
    fs::create_directories(closed);
    // Everyone may list and enter the folder but nobody may write in it, so the save fails at
    // creating a file there and not at reaching the folder.
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
    const bool refused = passes_within(
        [&] {
            // The group is changed first, because after setuid the process no longer has the right
            // to change it. If either call fails the check returns false, so the saves never run
            // as root.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
            std::string locked_reason;
            std::string closed_reason;
            std::string translated_reason; // the reason fills a translated sentence, so it is translated too
            const bool english = !save_choices(utf8(locked), choices, &locked_reason) &&
                                 locked_reason == "the settings file cannot be read" &&
                                 !save_choices(utf8(closed / "setup.ini"), choices, &closed_reason) &&
                                 !closed_reason.empty();
            // The same save is refused again in the other language to show that the reason is
            // looked up when the failure occurs. English is restored afterwards, as the other
            // expected texts are English.
            set_language(Language::BrazilianPortuguese);
            const bool portuguese = !save_choices(utf8(locked), choices, &translated_reason) &&
                                    translated_reason == "o arquivo de configurações não pode ser lido";
            set_language(Language::English);
            return english && portuguese;
        },
        10);
    EXPECT_TRUE(refused);
    // The file has no permissions at all at this point, so the owner's are given back before its
    // text can be read and compared.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_text(locked), "other=kept\n");
    EXPECT_FALSE(fs::exists(closed / "setup.ini"));
#endif
}

// An empty choice still gets its separator, which keeps each value in its place: no choices at all
// give "dev" and four bars.
TEST(BuildSignature, JoinsReleaseAndTheStoredChoices)
{
    EXPECT_EQ(build_signature("v1.2", {"b", "u", "k", ""}), "v1.2|b|u|k|");
    EXPECT_EQ(build_signature("dev", {}), "dev||||");
}

// The text ends at the first NUL, is cut to 63 bytes and only then loses its trailing white space;
// leading spaces stay. With 62 y, a space and a z, the cut drops the z and the trim drops the
// space, leaving 62 y. Nothing left gives "dev".
TEST(ReleaseTag, FirstBytesWithoutTrailingWhiteSpace)
{
    const struct {
        std::string bytes;
        std::string tag;
    } cases[] = {
        {"v1.2.0\r\n", "v1.2.0"},
        {"  v1 \t\v\f\r\n", "  v1"},
        {std::string(100, 'x'), std::string(63, 'x')},
        {std::string(62, 'y') + " z", std::string(62, 'y')},
        {" \t\r\n", "dev"},
        {"", "dev"},
        {std::string("v2\0junk", 7), "v2"},
        {std::string("\0v2", 3), "dev"},
    };
    for (const auto& c : cases) EXPECT_EQ(release_tag_from_bytes(c.bytes), c.tag) << c.bytes;

    TempFolder temp;
    // No RELEASE file has been written yet, and a missing file gives the same "dev" as an empty
    // one.
    EXPECT_EQ(read_release_tag(utf8(temp.path / "RELEASE")), "dev");
    write_file(temp.path / "RELEASE", std::string(40, 'a') + std::string(40, 'b'));
    // The limit holds for files too: of the 80 bytes written, 63 remain, the 40 a and the first 23
    // b.
    EXPECT_EQ(read_release_tag(utf8(temp.path / "RELEASE")), std::string(40, 'a') + std::string(23, 'b'));
}

} // namespace
