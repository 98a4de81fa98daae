// The pickers: a dialog's result handed over from its thread, each kind setting its choice, and where a dialog opens.
#include "setup/pickers/pickers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "game_files.hpp"
#include "setup/choice_updates.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Pickers: the mailbox between a dialog's thread and the main thread.
class Pickers : public ::testing::Test {
protected:
    // The "cfg" folder is not created here, so a save has to make it, and the file's absence later
    // shows that nothing was saved.
    void SetUp() override { state.places.settings_path = utf8(temp.path / "cfg" / "setup.ini"); }
    // A dialog that reports from a thread of its own, as the platform's dialogs may.
    void finish_on_other_thread(std::vector<const char*> paths, bool error = false)
    {
        // The list carries no count: a null pointer ends it. A cancelled dialog is therefore a
        // list holding just that null, while an error hands over no list at all.
        if (!error) paths.push_back(nullptr);
        // Joining at once keeps the vector and the path texts alive for as long as the callback
        // may read them, and guarantees that the result is in the mailbox before the test looks
        // for it.
        std::thread([&] { on_picker_done(&state.pickers.mailbox, error ? nullptr : paths.data(), 0); }).join();
    }
    TempFolder temp;
    SetupState state;
};

TEST_F(Pickers, AResultIsAppliedOnceAndSaved)
{
    EXPECT_FALSE(take_picker_result(state)) << "nothing pending";
    ASSERT_TRUE(begin_picker(state.pickers.mailbox, PickerKind::UpdatePicker));
    EXPECT_FALSE(begin_picker(state.pickers.mailbox, PickerKind::KeysPicker)) << "a second dialog while one is open";
    EXPECT_FALSE(take_picker_result(state)) << "still open";
    // Two paths arrive, and the first becomes the choice.
    finish_on_other_thread({"/games/update é.nsp", "/games/ignored.nsp"});
    EXPECT_TRUE(take_picker_result(state));
    EXPECT_EQ(state.choices.update, "/games/update é.nsp");
    // Reading the file back shows that take_picker_result saves by itself; the test makes no save
    // call of its own.
    EXPECT_EQ(choices_from_ini(read_ini(state.places.settings_path)).update, "/games/update é.nsp");
    EXPECT_FALSE(take_picker_result(state)) << "applied once";
    // Taking the result also frees the mailbox. Were the kind left in place, the next begin_picker
    // would be refused just as the second one above was.
    EXPECT_EQ(state.pickers.mailbox.pending_picker, PickerKind::NoPicker);
    EXPECT_TRUE(begin_picker(state.pickers.mailbox, PickerKind::KeysPicker)) << "the button works again";
}

TEST_F(Pickers, EachKindSetsItsChoice)
{
    const struct {
        PickerKind kind;
        // A pointer to member lets one loop body fill a different field of the expected choices
        // for each kind.
        std::string FileChoices::*field;
    } cases[] = {
        {PickerKind::BaseGamePicker, &FileChoices::base},
        {PickerKind::UpdatePicker, &FileChoices::update},
        {PickerKind::KeysPicker, &FileChoices::keys},
        {PickerKind::DlcFolderPicker, &FileChoices::dlc_dir},
    };
    for (const auto& c : cases) {
        // The state outlives each round, so without this reset the base path picked in the first
        // round would still stand in the second and spoil the comparison of whole structs.
        state.choices = {};
        ASSERT_TRUE(begin_picker(state.pickers.mailbox, c.kind));
        finish_on_other_thread({"/picked"});
        EXPECT_TRUE(take_picker_result(state));
        FileChoices expected;
        // One field is set and the others stay empty, so the comparison also catches a kind that
        // writes to a second field.
        expected.*c.field = "/picked";
        EXPECT_EQ(state.choices, expected) << static_cast<int>(c.kind);
    }
}

TEST_F(Pickers, CancelOrErrorChangesNothing)
{
    state.choices = {"b", "u", "k", "d"};
    // The same mailbox serves both rounds: the error round can begin only because the cancelled
    // one released it.
    for (const bool error : {false, true}) {
        ASSERT_TRUE(begin_picker(state.pickers.mailbox, PickerKind::BaseGamePicker));
        finish_on_other_thread({}, error);
        EXPECT_FALSE(take_picker_result(state));
        EXPECT_EQ(state.choices, (FileChoices{"b", "u", "k", "d"}));
        EXPECT_EQ(state.pickers.mailbox.pending_picker, PickerKind::NoPicker);
    }
    EXPECT_FALSE(fs::exists(state.places.settings_path)) << "nothing saved";
}

TEST_F(Pickers, AFolderWithAllOfThemRunsTheSearch)
{
    write_package(temp.path / "dump" / "base.nsp", us_base);
    write_package(temp.path / "dump" / "update.nsp", us_update);
    write_keys(temp.path / "dump" / "prod.keys");
    ASSERT_TRUE(begin_picker(state.pickers.mailbox, PickerKind::AllFilesFolderPicker));
    const std::string folder = utf8(temp.path / "dump");
    finish_on_other_thread({folder.c_str()});
    // True means that the folder was accepted, not that choices are set: they stay empty until
    // finish_folder_search has brought in what the search found.
    EXPECT_TRUE(take_picker_result(state));
    EXPECT_EQ(state.choices, FileChoices{}) << "applied when the search has ended";
    finish_folder_search(state);
    EXPECT_EQ(state.choices.base, utf8(temp.path / "dump" / "base.nsp"));
    EXPECT_EQ(state.choices.keys, utf8(temp.path / "dump" / "prod.keys"));
    EXPECT_EQ(choices_from_ini(read_ini(state.places.settings_path)), state.choices);
}

TEST(PickerLocation, BaseGamesFolderElseDownloads)
{
    EXPECT_EQ(picker_default_location({}, "/home/u/Downloads"), "/home/u/Downloads");
    // A chosen base game wins over the downloads folder, and its parent folder is what counts:
    // "/games/cft/base.nsp" gives "/games/cft".
    EXPECT_EQ(picker_default_location({"/games/cft/base.nsp", "", "", ""}, "/home/u/Downloads"), "/games/cft");
    EXPECT_EQ(picker_default_location({}, ""), "");
}

// The system dialogs get the folder with a closing separator, so that they open inside it.
TEST(PickerLocation, TheDialogsGetAFolderThatEndsInASeparator)
{
    // The separator is a wide character on Windows, hence the cast to char. The expected ending is
    // a backslash there and a slash elsewhere, whatever style the folder itself is written in.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/Downloads", "/home/u/Downloads" + sep},
        {"C:\\Users\\Ana\\Downloads", "C:\\Users\\Ana\\Downloads" + sep},
        {"/home/u/Downloads/", "/home/u/Downloads/"},
        {"C:\\", "C:\\"},
        {"", ""}, // none: the dialog's own
    };
    for (const auto& [folder, given] : cases) EXPECT_EQ(dialog_location(folder), given) << folder;
}

} // namespace
