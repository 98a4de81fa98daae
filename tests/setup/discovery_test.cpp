// The folder search: what it finds in a folder and what it keeps of the choices before it.
#include "setup/choices/discovery.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "game_files.hpp"
#include "test_files.hpp"
#include "setup/choice_updates.hpp"
#include "setup/game_files/packages.hpp"
#include "setup/setup_state.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

class Discovery : public ::testing::Test {
protected:
    // Results are often compared as plain strings, so the separators have to be the platform's
    // own; on Windows a path with mixed ones would name the same file and still differ.
    fs::path at(const std::string& relative) { return (temp.path / from_utf8(relative)).make_preferred(); }
    std::string p(const std::string& relative) { return utf8(at(relative)); }
    FileChoices search(const std::string& folder, FileChoices before = {}, KeysPlaces places = {})
    {
        return detect_files_in(p(folder), before, places);
    }
    TempFolder temp;
};

// Both releases lie in the folder, with the US base game one level deeper. The release decides,
// not the depth.
TEST_F(Discovery, PrefersTheUsReleaseAndItsUpdate)
{
    write_package(at("dump/jp base.nsp"), jp_base);
    write_package(at("dump/jp update.nsp"), jp_update);
    write_package(at("dump/us/base.nsp"), us_base);
    write_package(at("dump/us update.nsp"), us_update);
    const FileChoices found = search("dump");
    EXPECT_EQ(from_utf8(found.base), at("dump/us/base.nsp"));
    EXPECT_EQ(from_utf8(found.update), at("dump/us update.nsp"));
}

// A search that finds no package of the game keeps the DLC folder chosen before; one of no folder changes nothing.
TEST_F(Discovery, NothingFoundLosesNothing)
{
    // None of these files exist. Earlier choices are handed back as they are, without a look at
    // the disk.
    const FileChoices before{p("saved/base.nsp"), p("saved/update.nsp"), p("saved/prod.keys"), p("saved/dlc")};
    write_file(at("a file"), "not a folder");
    write_keys(at("only keys/prod.keys"));
    write_file(at("other/readme.txt"), "no packages");
    write_package(at("other/other game.nsp"), other_game);
    fs::create_directories(at("empty"));
#ifndef _WIN32
    ASSERT_EQ(mkfifo(p("fifo").c_str(), 0600), 0);
#endif
    const KeysPlaces places{p("home"), p("setup")};
    write_keys(at("home/.switch/prod.keys")); // would be found by a search of any folder
    // The first rows name no folder, so everything stays, even the keys, although home has a valid
    // file. The others are real folders: there the keys are searched for and replaced, while base,
    // update and DLC folder stay because no package of the game turned up. The package of another
    // game does not count as one.
    const struct {
        const char* folder;
        FileChoices after;
    } cases[] = {
        {"missing", before},
        {"a file", before},
#ifndef _WIN32
        {"fifo", before},
#endif
        {"empty", {before.base, before.update, p("home/.switch/prod.keys"), before.dlc_dir}},
        {"only keys", {before.base, before.update, p("only keys/prod.keys"), before.dlc_dir}},
        {"other", {before.base, before.update, p("home/.switch/prod.keys"), before.dlc_dir}},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_files_in(p(c.folder), before, places), c.after) << c.folder;

    // The counterpart: one package of the game is enough for the DLC folder to be decided anew,
    // and the earlier one is dropped.
    write_package(at("base only/base.nsp"), us_base);
    EXPECT_EQ(search("base only", before, places).dlc_dir, "") << "packages of the game, no DLC: rewritten";
}

// The update has to match the base game that was found, so the Japanese one is taken although a US
// update, otherwise preferred, lies beside it.
TEST_F(Discovery, JapaneseReleaseWhenNoUsBaseGame)
{
    write_package(at("dump/jp base.nsp"), jp_base);
    write_package(at("dump/jp update.nsp"), jp_update);
    write_package(at("dump/us update.nsp"), us_update);
    const FileChoices found = search("dump");
    EXPECT_EQ(from_utf8(found.base), at("dump/jp base.nsp"));
    EXPECT_EQ(from_utf8(found.update), at("dump/jp update.nsp"));
}

TEST_F(Discovery, UpdatesWithoutABaseGame)
{
    const FileChoices before{"old base", "old update", "old keys", "old dlc"};
    write_package(at("jp/update.nsp"), jp_update);
    EXPECT_EQ(search("jp", before), (FileChoices{"old base", "old update", "old keys", ""}))
        << "a Japanese update alone changes nothing but the DLC folder, which is always rewritten";
    // A US update, unlike a Japanese one, is taken without any base game in the folder. The
    // earlier base game stays, so the two may come from different searches.
    write_package(at("us/update.nsp"), us_update);
    EXPECT_EQ(from_utf8(search("us", before).update), at("us/update.nsp"));
    EXPECT_EQ(search("us", before).base, "old base");
}

TEST_F(Discovery, TheLastEnumeratedBaseGameWins)
{
    write_package(at("dump/one.nsp"), us_base);
    write_package(at("dump/two.nsp"), us_base);
    // The file system decides the order of the files, so the test asks for it instead of expecting
    // "two.nsp" to be last. The size is asserted first because back() needs an entry.
    const std::vector<std::string> order = list_packages(p("dump"), false);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(search("dump").base, order.back());
}

TEST_F(Discovery, DlcFolder)
{
    write_package(at("beside/base.nsp"), us_base);
    write_package(at("beside/dlc.nsp"), us_dlc);
    // Empty is the right answer here, not a loss: without a DLC folder the evaluation searches the
    // base game's own folder, where this DLC lies.
    EXPECT_EQ(search("beside", {"", "", "", "/earlier"}).dlc_dir, "") << "DLC next to the base game";

    write_package(at("apart/base.nsp"), us_base);
    write_package(at("apart/DLC/one.nsp"), us_dlc);
    // A DLC of the other release in the same folder does not keep the folder from being chosen.
    write_package(at("apart/DLC/two.nsp"), jp_dlc);
    EXPECT_EQ(from_utf8(search("apart").dlc_dir), at("apart/DLC"));

    write_package(at("none/base.nsp"), us_base);
    EXPECT_EQ(search("none", {"", "", "", "/earlier"}).dlc_dir, "") << "no DLC empties an earlier choice";

    // Packages are looked for in the folder and its direct subfolders. "deep/a" would be reached,
    // "deep/a/b" is not, so both the DLC and the update there go unseen.
    write_package(at("deep/base.nsp"), us_base);
    write_package(at("deep/a/b/dlc.nsp"), us_dlc);
    write_package(at("deep/a/b/update.nsp"), us_update);
    const FileChoices deep = search("deep");
    EXPECT_EQ(deep.dlc_dir, "") << "two levels down is not searched";
    EXPECT_EQ(deep.update, "");
}

TEST_F(Discovery, KeysCandidatesInOrder)
{
    write_package(at("home/dumps/game/base.nsp"), us_base);
    // The profile place is searched under .switch, the setup place directly.
    const KeysPlaces places{p("profile"), p("setup")};
    // Together the rows fix the order: the folder, its parent, the profile, the setup folder. The
    // first valid file wins, and an invalid one does not end the search: with a bad file in
    // home/dumps/game, the one in profile/.switch is taken.
    const struct {
        const char* what;
        std::vector<std::string> valid;   // relative paths holding a real prod.keys
        std::vector<std::string> invalid; // prod.keys files without the entry
        std::string expected;             // empty: the previous choice stays
    } cases[] = {
        {"the folder itself first", {"home/dumps/game/prod.keys", "profile/.switch/prod.keys"}, {},
         "home/dumps/game/prod.keys"},
        {"its parent", {"home/dumps/prod.keys", "setup/prod.keys"}, {}, "home/dumps/prod.keys"},
        {"an invalid file is passed over", {"profile/.switch/prod.keys"}, {"home/dumps/game/prod.keys"},
         "profile/.switch/prod.keys"},
        {"the setup folder last", {"setup/prod.keys"}, {"home/dumps/prod.keys"}, "setup/prod.keys"},
        {"none", {}, {"home/dumps/game/prod.keys"}, ""},
    };
    for (const auto& c : cases) {
        for (const std::string& file : c.valid) write_keys(at(file));
        for (const std::string& file : c.invalid) write_file(at(file), "title_key = 0\n");
        const FileChoices found = detect_files_in(p("home/dumps/game"), {"", "", "previous", ""}, places);
        EXPECT_EQ(found.keys, c.expected.empty() ? "previous" : p(c.expected)) << c.what;
        // Each row has to start without the files of the row before, or an earlier candidate left
        // behind would win in its place.
        for (const std::string& file : c.valid) fs::remove(at(file));
        for (const std::string& file : c.invalid) fs::remove(at(file));
    }
    // A folder given with a trailing separator has the same parent.
    write_keys(at("home/dumps/prod.keys"));
    // For std::filesystem the parent of "game/" is "game" itself, so the separator has to be
    // dropped first; otherwise the folder would be tried twice and home/dumps never.
    EXPECT_EQ(detect_files_in(p("home/dumps/game") + "/", {}, places).keys, p("home/dumps/prod.keys"));
}

TEST_F(Discovery, NonAsciiFolders)
{
    write_package(at("Jogos ñ/日本 🎮/base é.nsp"), jp_base);
    // Written with 0 as its id, so the id in brackets in the file name is what it can be
    // recognised by.
    write_package(at("Jogos ñ/update [0100B3D40C71E800].nsp"), 0);
    write_keys(at("Jogos ñ/prod.keys"));
    const FileChoices found = search("Jogos ñ");
    EXPECT_EQ(found.base, p("Jogos ñ/日本 🎮/base é.nsp"));
    EXPECT_EQ(found.update, p("Jogos ñ/update [0100B3D40C71E800].nsp"));
    EXPECT_EQ(found.keys, p("Jogos ñ/prod.keys"));
}

// A package copied only in part is taken only when no whole one of its kind is there.
TEST_F(Discovery, AWholePackageOutranksAnIncompleteOne)
{
    // One missing byte is enough to make a package incomplete.
    const auto cut = [&](const std::string& name) { fs::resize_file(at(name), fs::file_size(at(name)) - 1); };
    // The names put the whole package between the cut ones, so taking simply the first or the last
    // in order of name would pick a cut one.
    write_package(at("both/a cut base.nsp"), us_base);
    write_package(at("both/z cut base.nsp"), us_base);
    write_package(at("both/whole base.nsp"), us_base);
    write_package(at("both/cut update.nsp"), us_update);
    // A whole update in a subfolder wins over a cut one directly in the folder.
    write_package(at("both/sub/whole update.nsp"), us_update);
    for (const char* name : {"both/a cut base.nsp", "both/z cut base.nsp", "both/cut update.nsp"}) cut(name);
    const FileChoices both = search("both");
    EXPECT_EQ(both.base, p("both/whole base.nsp"));
    EXPECT_EQ(both.update, p("both/sub/whole update.nsp"));

    write_package(at("only cut/base.nsp"), us_base);
    cut("only cut/base.nsp");
    EXPECT_EQ(search("only cut").base, p("only cut/base.nsp")) << "better than nothing: its row says what it is";

    // Being whole also counts for more than the preference for the US release.
    write_package(at("releases/us base.nsp"), us_base);
    cut("releases/us base.nsp");
    write_package(at("releases/jp base.nsp"), jp_base);
    EXPECT_EQ(search("releases").base, p("releases/jp base.nsp")) << "a whole base game of the other release";
}

} // namespace
