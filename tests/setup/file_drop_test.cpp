// Files and folders dropped onto the files screen: where each lands, what is saved, and what a refused file leaves.
#include "setup/choices/file_drop.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "game_files.hpp"
#include "text/texts.hpp"
#include "setup/choice_updates.hpp"
#include "setup/choices/settings.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

class FileDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.places.settings_path = p("data/setup.ini");
        write_package(at("dump/base.nsp"), us_base);
        write_package(at("dump/update.nsp"), us_update);
        write_package(at("dlc/extra [0100A7C2095D9001].NSP"), us_dlc + 1);
        write_package(at("dump/other.nsp"), other_game);
        write_package(at("dump/base copy.bin"), us_base);
        write_keys(at("keys/prod.keys"));
        write_keys(at("keys/my keys.txt"));
        std::ofstream(at("dump/notes.txt")) << "not a package\n";
    }
    fs::path at(const std::string& relative) { return (temp.path / from_utf8(relative)).make_preferred(); }
    std::string p(const std::string& relative) { return utf8(at(relative)); }
    FileChoices saved() const { return choices_from_ini(read_ini(state.places.settings_path)); }

    TempFolder temp;
    SetupState state;
};

TEST_F(FileDrop, EachPathStandsForItsPicker)
{
    const struct {
        const char* path;
        PickerKind picker;
    } cases[] = {
        {"dump", PickerKind::AllFilesFolderPicker},
        {"dump/base.nsp", PickerKind::BaseGamePicker},
        {"dump/update.nsp", PickerKind::UpdatePicker},
        {"dlc/extra [0100A7C2095D9001].NSP", PickerKind::DlcFolderPicker},
        {"keys/prod.keys", PickerKind::KeysPicker},
        {"keys/my keys.txt", PickerKind::KeysPicker}, // known by its content, not its name
        {"dump/other.nsp", PickerKind::NoPicker},
        {"dump/base copy.bin", PickerKind::NoPicker}, // a package only as an .nsp, as the dialogs offer them
        {"dump/notes.txt", PickerKind::NoPicker},
        {"dump/gone.nsp", PickerKind::NoPicker},
    };
    for (const auto& c : cases) EXPECT_EQ(pick_of_drop(p(c.path)).picker, c.picker) << c.path;
}

TEST_F(FileDrop, SeveralFilesAreEachPlacedAndSavedOnce)
{
    state.choices.keys = "old keys";
    EXPECT_TRUE(apply_drops(state, {p("dump/update.nsp"), p("dlc/extra [0100A7C2095D9001].NSP"), p("dump/base.nsp")}));
    const FileChoices expected{p("dump/base.nsp"), p("dump/update.nsp"), "old keys", p("dlc")};
    EXPECT_EQ(state.choices, expected);
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(state.notice.text, "");
}

TEST_F(FileDrop, AFolderIsSearchedLikeThePicker)
{
    EXPECT_TRUE(apply_drops(state, {p("dump")}));
    finish_folder_search(state);
    EXPECT_EQ(state.choices.base, p("dump/base.nsp"));
    EXPECT_EQ(state.choices.update, p("dump/update.nsp"));
    EXPECT_EQ(saved(), state.choices);
}

// Of packages of one kind dropped together, an incomplete one never replaces a whole one, in either order.
TEST_F(FileDrop, AnIncompletePackageGivesWayToAWholeOne)
{
    write_package(at("cut/base.nsp"), us_base);
    fs::resize_file(at("cut/base.nsp"), fs::file_size(at("cut/base.nsp")) / 2);
    const struct {
        std::vector<std::string> dropped;
        std::string base;
    } cases[] = {
        {{p("dump/base.nsp"), p("cut/base.nsp")}, p("dump/base.nsp")},
        {{p("cut/base.nsp"), p("dump/base.nsp")}, p("dump/base.nsp")},
        {{p("cut/base.nsp")}, p("cut/base.nsp")}, // alone it is placed, and its row says what it is
    };
    for (const auto& c : cases) {
        state.choices = {};
        EXPECT_TRUE(apply_drops(state, c.dropped));
        EXPECT_EQ(state.choices.base, c.base) << c.dropped.front();
    }
}

TEST_F(FileDrop, ARefusedFileChangesNothingAndIsNamed)
{
    state.choices = {"a", "b", "c", "d"};
    state.notice.text = "Could not start the build.";
    EXPECT_FALSE(apply_drops(state, {p("dump/other.nsp")}));
    EXPECT_EQ(state.choices, (FileChoices{"a", "b", "c", "d"}));
    EXPECT_FALSE(fs::exists(at("data/setup.ini"))) << "nothing to save";
    EXPECT_EQ(state.notice.text, "other.nsp is not a game package or keys file.");

    EXPECT_TRUE(apply_drops(state, {p("dump/notes.txt"), p("keys/prod.keys")}));
    EXPECT_EQ(state.choices, (FileChoices{"a", "b", p("keys/prod.keys"), "d"})) << "the good one is placed";
    EXPECT_EQ(state.notice.text, "notes.txt is not a game package or keys file.");

    EXPECT_TRUE(apply_drops(state, {p("dump/update.nsp")}));
    EXPECT_EQ(state.notice.text, "") << "a good drop clears the notice";
}

TEST_F(FileDrop, ASaveThatFailsIsSaid)
{
    fs::create_directories(at("data/setup.ini")); // a folder where the settings file goes
    EXPECT_TRUE(apply_drops(state, {p("dump/base.nsp")}));
    EXPECT_EQ(state.choices.base, p("dump/base.nsp"));
    EXPECT_EQ(state.notice.text, "Your choices could not be saved (a folder of that name is in the way).");
}

// A path the system or the settings file cannot take is refused alike whether it was dropped, picked or found by a
// search: the choice it would replace stays, and the notice says why.
TEST_F(FileDrop, APathThatCannotBeTakenIsRefusedByEveryRoute)
{
    enum class Route { Drop, Picker, Search };
    const std::string endless = p("dump") + "/" + std::string(std::size_t{1} << 20, 'x') + ".nsp";
    const std::string two_lines = p("odd") + "/base\nline.nsp";
    const struct {
        const char* what;
        std::string path;
        Route route;
        TextId says;
    } cases[] = {
        {"too long, dropped", endless, Route::Drop, TextId::path_too_long},
        {"too long, picked", endless, Route::Picker, TextId::path_too_long},
        // No search meets a path too long: no such file can be made.
        {"a line break, dropped", two_lines, Route::Drop, TextId::path_line_break},
        {"a line break, picked", two_lines, Route::Picker, TextId::path_line_break},
        {"a line break, found by a search", two_lines, Route::Search, TextId::path_line_break},
    };
    constexpr bool names_take_line_breaks = fs::path::preferred_separator == '/'; // not on Windows
    if (names_take_line_breaks) write_package(at("odd/base\nline.nsp"), us_base);
    write_package(at("odd/update.nsp"), us_update);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.route == Route::Search && !names_take_line_breaks) continue; // Windows' names cannot hold one
        state.choices = {"a", "b", "c", "d"};
        state.notice = {};
        FileChoices expected = state.choices;
        switch (c.route) {
        case Route::Drop: EXPECT_FALSE(apply_drops(state, {c.path})); break;
        case Route::Picker: {
            ASSERT_TRUE(begin_picker(state.pickers.mailbox, PickerKind::BaseGamePicker));
            const char* paths[] = {c.path.c_str(), nullptr};
            on_picker_done(&state.pickers.mailbox, paths, 0);
            EXPECT_FALSE(take_picker_result(state));
            break;
        }
        case Route::Search:
            start_folder_search(state, {p("odd")});
            finish_folder_search(state);
            expected.update = p("odd/update.nsp"); // what else it found is taken, and no DLC was there
            expected.dlc_dir.clear();
            EXPECT_EQ(saved(), expected) << "saved whole";
            break;
        }
        EXPECT_EQ(state.choices, expected) << "base " << state.choices.base << ", update " << state.choices.update
                                           << ", keys " << state.choices.keys << ", dlc " << state.choices.dlc_dir;
        EXPECT_EQ(state.notice.text, tr(c.says));
    }
}

} // namespace

namespace {

// Dumps as they come off a card: a split package (its folder or any part) is placed like the package it makes, and a
// whole package outranks it; a cartridge image or compressed package is refused and named with what to do.
TEST_F(FileDrop, DumpsOffTheCardArePlacedOrNamed)
{
    const std::string base = whole_package_bytes(us_base);
    write_split_parts(at("card/Base.nsp"), base, base.size() / 2 + 1);
    write_file(at("card/game.xci"), xci_bytes(cartridge_names(false)));
    write_file(at("card/update.nsz"), nsz_bytes(us_update));
    const std::string xci_named =
        "game.xci: This is a cartridge image (XCI); the build needs the .nsp packages: dump the base game and the "
        "update as .nsp.";
    const struct {
        std::vector<std::string> dropped;
        std::string base;
        std::string notice;
    } cases[] = {
        {{p("card/Base.nsp")}, p("card/Base.nsp"), ""},
        {{p("card/Base.nsp/01")}, p("card/Base.nsp"), ""},
        {{p("card/Base.nsp"), p("dump/base.nsp")}, p("dump/base.nsp"), ""},
        {{p("dump/base.nsp"), p("card/Base.nsp/00")}, p("dump/base.nsp"), ""},
        {{p("card/game.xci")}, "before", xci_named},
        {{p("card/update.nsz"), p("card/game.xci")}, "before",
         "update.nsz: This is a compressed package (NSZ) of an update (US release); decompress it to .nsp first."},
        {{p("card/game.xci"), p("dump/notes.txt")}, "before", xci_named},
    };
    for (const auto& c : cases) {
        state.choices = {"before", "", "", ""};
        apply_drops(state, c.dropped);
        EXPECT_EQ(state.choices.base, c.base) << c.dropped.front();
        EXPECT_EQ(state.notice.text, c.notice) << c.dropped.front();
    }
}

// A search passes cartridge images and compressed packages over but names the first one, so that a folder holding
// only such a dump says why nothing was found; a split package is taken when no whole one is there.
TEST_F(FileDrop, ASearchNamesWhatItPassedOver)
{
    write_file(at("only xci/game.xci"), xci_bytes(cartridge_names(false)));
    const std::string base = whole_package_bytes(us_base);
    write_split_parts(at("card/Base.nsp"), base, base.size() / 2 + 1);
    write_package(at("card/update.nsp"), us_update);
    write_split_parts(at("both/Base.nsp"), base, base.size() / 2 + 1);
    write_package(at("both/whole.nsp"), us_base);
    write_package(at("both/cut.nsp"), us_base);
    fs::resize_file(at("both/cut.nsp"), 100);
    const struct {
        const char* folder;
        std::string base;
        const char* notice_starts;
    } cases[] = {
        {"only xci", "", "game.xci: This is a cartridge image (XCI)"},
        {"card", p("card/Base.nsp"), ""},
        {"both", p("both/whole.nsp"), ""},
    };
    for (const auto& c : cases) {
        state.choices = {};
        state.notice = {};
        start_folder_search(state, {p(c.folder)});
        finish_folder_search(state);
        EXPECT_EQ(state.choices.base, c.base) << c.folder;
        EXPECT_EQ(state.notice.text.substr(0, std::string(c.notice_starts).size()), c.notice_starts) << c.folder;
    }
}

// The dialogs offer files only: part 00 of a split package chosen in one stands for the package.
TEST_F(FileDrop, APickedPartStandsForItsSplitPackage)
{
    const std::string base = whole_package_bytes(us_base);
    write_split_parts(at("card/Base.nsp"), base, base.size() / 2 + 1);
    ASSERT_TRUE(begin_picker(state.pickers.mailbox, PickerKind::BaseGamePicker));
    const std::string part = p("card/Base.nsp/00");
    const char* paths[] = {part.c_str(), nullptr};
    on_picker_done(&state.pickers.mailbox, paths, 0);
    EXPECT_TRUE(take_picker_result(state));
    EXPECT_EQ(state.choices.base, p("card/Base.nsp"));
    EXPECT_EQ(saved().base, p("card/Base.nsp"));
}

} // namespace
