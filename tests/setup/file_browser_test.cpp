// The in-app browser's listing, quick places and hand-over to the picker mailbox.
#include "setup/pickers/file_browser.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "game_files.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Gives each test a temporary folder of its own. The tests name paths relative to it with forward
// slashes, and the helpers turn them into the platform's separators and UTF-8, the form in which
// the browser's results are compared.
class FileBrowserTest : public ::testing::Test {
protected:
    fs::path at(const std::string& relative) { return (temp.path / from_utf8(relative)).make_preferred(); }
    std::string p(const std::string& relative) { return utf8(at(relative)); }
    void touch(const std::string& relative) { write_file(at(relative), "x"); }
    // Marks folders with a trailing slash, so one expected list checks order and kind together.
    // The problem text and the "more" flag are dropped here, so tests that need them call the
    // listing directly.
    std::vector<std::string> names(const std::string& folder, PickerKind kind)
    {
        std::string problem;
        bool more = false;
        std::vector<std::string> listed;
        for (const BrowserEntry& entry : list_browser_folder(p(folder), kind, problem, more))
            listed.push_back(entry.folder ? entry.name + "/" : entry.name);
        return listed;
    }
    TempFolder temp;
};

TEST_F(FileBrowserTest, OffersFoldersFirstThenTheFilesThePickerTakes)
{
    // Every file holds just "x", so the listing can go by names alone. The set covers an
    // upper-case extension, a keys name with a further suffix, and hidden files and folders.
    for (const char* name : {"b.nsp", "A.NSP", "c.xci", "prod.keys", "title.keys.bak", "notes.txt", ".hidden.nsp",
                             "zeta/x", "Alpha/x", ".cache/x"})
        touch(std::string("f/") + name);
    EXPECT_EQ(names("f", PickerKind::BaseGamePicker), (std::vector<std::string>{"Alpha/", "zeta/", "A.NSP", "b.nsp"}));
    EXPECT_EQ(names("f", PickerKind::KeysPicker),
              (std::vector<std::string>{"Alpha/", "zeta/", "notes.txt", "prod.keys"}));
    EXPECT_EQ(names("f", PickerKind::DlcFolderPicker), (std::vector<std::string>{"Alpha/", "zeta/"}));
}

// A split package is chosen like the package it makes by the package pickers; the folder pickers open it.
TEST_F(FileBrowserTest, ASplitPackageIsOfferedAsAFile)
{
    // Numbered parts make Base.nsp a package, so it sorts among the files. Empty.nsp has the
    // extension but no parts, so it stays a folder to open.
    touch("f/Base.nsp/00");
    touch("f/Base.nsp/01");
    touch("f/Empty.nsp/notes.txt");
    EXPECT_EQ(names("f", PickerKind::BaseGamePicker), (std::vector<std::string>{"Empty.nsp/", "Base.nsp"}));
    EXPECT_EQ(names("f", PickerKind::DlcFolderPicker), (std::vector<std::string>{"Base.nsp/", "Empty.nsp/"}));
}

TEST_F(FileBrowserTest, AFolderThatCannotBeReadSaysSo)
{
    std::string problem;
    // Starts true so that the check below proves a failed listing resets it.
    bool more = true;
    EXPECT_TRUE(list_browser_folder(p("missing"), PickerKind::BaseGamePicker, problem, more).empty());
    EXPECT_EQ(problem, "This folder cannot be read.");
    EXPECT_FALSE(more);
}

TEST_F(FileBrowserTest, AHugeFolderShowsABoundedList)
{
    fs::create_directories(at("big"));
    // The inclusive bound makes one file more than the limit, the smallest folder that has to be
    // cut short. A cut list is reported through the flag, not as a problem.
    for (std::size_t i = 0; i <= browser_entry_limit; ++i) std::ofstream(at("big/" + std::to_string(i) + ".nsp"));
    std::string problem;
    bool more = false;
    EXPECT_EQ(list_browser_folder(p("big"), PickerKind::UpdatePicker, problem, more).size(), browser_entry_limit);
    EXPECT_TRUE(more);
    EXPECT_EQ(problem, "");
}

TEST_F(FileBrowserTest, QuickPlacesIncludeGameFilesAndMountedMedia)
{
    fs::create_directories(at("setup/Game Files"));
    fs::create_directories(at("media/deck/SD card"));
    fs::create_directories(at("media/deck/USB"));
    // A plain file beside the media must not become a place.
    touch("media/deck/not a medium");
    const std::vector<BrowserPlace> expected{{"Setup folder", p("setup")},
                                             {"Game Files", utf8(at("setup") / "Game Files")},
                                             {"Home", p("home")},
                                             {"SD card", utf8(at("media/deck") / "SD card")},
                                             {"USB", utf8(at("media/deck") / "USB")}};
    EXPECT_EQ(browser_places(p("setup"), p("home"), "", p("media")), expected) << "no Downloads when it is unknown";
    // The setup folder is listed even though it does not exist, while an empty home and a missing
    // media folder add nothing.
    EXPECT_EQ(browser_places(p("nowhere"), "", "", p("no media")).size(), 1u) << "only the setup folder";
}

TEST_F(FileBrowserTest, UpStopsAtTheTop)
{
    FileBrowser browser;
    browser.kind = PickerKind::BaseGamePicker;
    // This folder is never created, so going up has to work from one that cannot be read.
    browse_to(browser, p("f"));
    EXPECT_TRUE(browse_up(browser));
    EXPECT_EQ(from_utf8(browser.folder), temp.path);
    // The cap ends the loop if the top ever counts as its own parent.
    int ups = 0;
    while (browse_up(browser) && ups < 100) ++ups;
    EXPECT_LT(ups, 100);
    EXPECT_FALSE(browse_up(browser)) << "the top has no parent";
}

TEST_F(FileBrowserTest, FinishingHandsTheMailboxAChoiceOrACancel)
{
    Pickers pickers;
    // The mailbox has to be claimed before a pick can be finished. Finishing closes the browser
    // and releases the claim, which is why a second picker can begin below.
    ASSERT_TRUE(begin_picker(pickers.mailbox, PickerKind::UpdatePicker));
    open_file_browser(pickers.browser, PickerKind::UpdatePicker, p("missing"), "");
    EXPECT_TRUE(pickers.browser.open);
    const std::string chosen = p("u.nsp");
    finish_browser_pick(pickers, chosen);
    EXPECT_FALSE(pickers.browser.open);
    EXPECT_FALSE(pickers.mailbox.picker_open);
    EXPECT_EQ(take_picked_path(pickers.mailbox), (PickedPath{PickerKind::UpdatePicker, chosen}));

    ASSERT_TRUE(begin_picker(pickers.mailbox, PickerKind::KeysPicker));
    // A cancel releases the mailbox too, but leaves no path to take.
    finish_browser_pick(pickers, std::nullopt);
    EXPECT_FALSE(pickers.mailbox.picker_open);
    EXPECT_EQ(take_picked_path(pickers.mailbox), std::nullopt) << "a cancel";
}

} // namespace
