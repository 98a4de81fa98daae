// The folder search off the main thread: its hand-over on a later turn, what it keeps of changes made while it ran,
// a new search stopping the running one, and the start-up steps that wait for it.
#include "setup/background/folder_search.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "game_files.hpp"
#include "setup/choice_updates.hpp"
#include "setup/startup.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"
#include "look_turns.hpp"
#include "setup/setup_mode.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// A search that does nothing until the test lets it go or it is asked to stop; then it searches for real. Its work
// holds what it counts, so that a search left running may outlive the test's records.
struct HeldSearch {
    struct Marks {
        std::atomic<bool> released{false};
        std::atomic<int> stops_seen{0};
    };
    std::shared_ptr<Marks> marks = std::make_shared<Marks>();

    SearchWork work() const
    {
        return [marks = marks](const SearchRequest& request, const SearchSignals& signals) {
            while (!marks->released.load() && !signals.stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (signals.stop.load()) ++marks->stops_seen;
            return search_folders(request, signals);
        };
    }
    void release() const { marks->released = true; }
    int stops_seen() const { return marks->stops_seen.load(); }
};

class FolderSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.places.settings_path = p("data/setup.ini");
        // Set before any search starts, so each search of these tests waits until it is released
        // or stopped.
        state.search.work = held.work();
        write_package(at("us/base.nsp"), us_base);
        write_package(at("us/update.nsp"), us_update);
        write_package(at("jp/base.nsp"), jp_base);
        write_package(at("jp/update.nsp"), jp_update);
    }
    fs::path at(const std::string& relative) { return (temp.path / from_utf8(relative)).make_preferred(); }
    std::string p(const std::string& relative) { return utf8(at(relative)); }
    FileChoices saved() const { return choices_from_ini(read_ini(state.places.settings_path)); }

    TempFolder temp;
    HeldSearch held;
    SetupState state;
};

TEST_F(FolderSearchTest, TheResultComesOnALaterTurnAndKeepsWhatChangedMeanwhile)
{
    state.choices = {"", "/old/update.nsp", "/old/prod.keys", "/old/dlc"};
    start_folder_search(state, {p("us")});
    EXPECT_TRUE(search_running(state.search));
    EXPECT_FALSE(take_folder_search(state)) << "still searching";
    EXPECT_EQ(state.choices.update, "/old/update.nsp");
    EXPECT_FALSE(fs::exists(at("data/setup.ini")));

    state.choices.update = "/picked/meanwhile.nsp"; // the user's pick while the search runs
    held.release();
    ASSERT_TRUE(wait_until([&] { return take_folder_search(state); }, wait_limit, "the search's result",
                           std::chrono::milliseconds(1)));
    EXPECT_FALSE(search_running(state.search));
    EXPECT_EQ(state.choices.base, p("us/base.nsp"));
    EXPECT_EQ(state.choices.update, "/picked/meanwhile.nsp") << "the user's pick outranks the search";
    EXPECT_EQ(state.choices.dlc_dir, "") << "a search of the game's packages rewrites the DLC folder";
    EXPECT_EQ(saved(), state.choices);
    EXPECT_EQ(search_packages_read(state.search), 2u);
    EXPECT_FALSE(take_folder_search(state)) << "applied once";
}

TEST_F(FolderSearchTest, ANewSearchStopsTheRunningOne)
{
    start_folder_search(state, {p("jp")});
    start_folder_search(state, {p("us")}); // the user chose another folder before the first was done
    held.release();
    finish_folder_search(state);
    EXPECT_EQ(held.stops_seen(), 1);
    EXPECT_EQ(state.choices.base, p("us/base.nsp"));
    EXPECT_EQ(state.choices.update, p("us/update.nsp"));
    EXPECT_FALSE(search_running(state.search));
}

TEST_F(FolderSearchTest, EndingSetupStopsASearchThatNeverEnds)
{
    {
        SetupState leaving;
        leaving.search.work = held.work();
        start_folder_search(leaving, {p("us")});
        end_search(leaving.search);
        EXPECT_FALSE(search_running(leaving.search));
        ASSERT_TRUE(wait_until([&] { return held.stops_seen() == 1; }, wait_limit, "the first search to stop"));
        start_folder_search(leaving, {p("us")}); // left running: the record's end stops it
    }
    // A search already in its work is left to see the stop on its own.
    EXPECT_TRUE(wait_until([&] { return held.stops_seen() == 2; }, wait_limit, "both searches to see the stop"));
}

TEST(SearchSignals, AStoppedSearchChangesNothingAndTheCountFollowsThePackages)
{
    const TempFolder temp;
    write_package(temp.path / "dump" / "base.nsp", us_base);
    write_package(temp.path / "dump" / "sub" / "update.nsp", us_update);
    write_package(temp.path / "dump" / "sub" / "other.nsp", other_game);
    const FileChoices before{"/saved/base.nsp", "/saved/update.nsp", "", "/saved/dlc"};
    // The same folder is searched twice: once freely, once with the stop already set before it
    // begins.
    for (const bool stop : {false, true}) {
        std::atomic<bool> stopped{stop};
        std::atomic<uint32_t> count{0};
        // Atomics cannot be copied, so the signals refer to these two variables, which must live
        // as long as the search.
        const SearchSignals signals{stopped, count};
        const FileChoices found = detect_files_in(utf8(temp.path / "dump"), before, {}, &signals);
        // Three packages are read, one in dump and two in its subfolder; the other game's package
        // counts as well, though it fills no choice.
        EXPECT_EQ(count.load(), stop ? 0u : 3u) << stop;
        EXPECT_EQ(found.base, stop ? before.base : utf8(temp.path / "dump" / "base.nsp")) << stop;
        // A full search that meets no DLC clears the saved folder, while a stopped one has to
        // leave it alone.
        EXPECT_EQ(found.dlc_dir, stop ? before.dlc_dir : "") << stop;
    }
}

// A setup folder whose "Game Files" hold a ready set, and a launch there that asks for an automatic build (which only
// counts).
struct StartUpFolder {
    StartUpFolder()
    {
        write_file(setup_folder / "gerar-cft.ps1", "# build\n");
        write_package(setup_folder / "Game Files" / "base.nsp", us_base);
        write_package(setup_folder / "Game Files" / "update.nsp", us_update);
        write_keys(setup_folder / "Game Files" / "prod.keys");
        launch.program_folder = utf8(setup_folder);
        launch.local_app_data = utf8(temp.path / "AppData");
        launch.autobuild = true;
        launch.start_build = [this](SetupState&) { ++builds_started; };
    }

    const TempFolder temp;
    const fs::path setup_folder = temp.path / "CFT Recomp";
    int builds_started = 0;
    SetupLaunch launch;
};

// Start-up hands its last steps to the search it started: the ready screen and an automatic build wait for it.
TEST(StartUpSearch, TheWindowNeedNotWaitButTheReadyScreenAndTheBuildDo)
{
    StartUpFolder folder;
    const fs::path& setup_folder = folder.setup_folder;
    const SetupLaunch& launch = folder.launch;
    int& builds_started = folder.builds_started;
    const FileChoices found{utf8(setup_folder / "Game Files" / "base.nsp"),
                            utf8(setup_folder / "Game Files" / "update.nsp"),
                            utf8(setup_folder / "Game Files" / "prod.keys"), ""};
    write_file(setup_folder / "Jogar no PC" / "cft.exe", "MZ");
    write_ini(utf8(setup_folder / "build" / "setup-built.ini"), {{"built", build_signature("dev", found)}});

    HeldSearch held;
    SetupState state;
    state.search.work = held.work();
    std::string message;
    ASSERT_TRUE(init_setup_with(state, launch, message)) << message;
    EXPECT_TRUE(search_running(state.search)) << "init returned while the search runs";
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    EXPECT_EQ(builds_started, 0);

    held.release();
    finish_startup_search(state);
    EXPECT_EQ(state.choices, found);
    EXPECT_EQ(state.view.screen, SetupScreen::Ready) << "built from what the search found";
    EXPECT_EQ(builds_started, 1);
    EXPECT_FALSE(state.startup_rest.waiting) << "run once";
}

// Once the window turns, an automatic build after the start-up search waits for the look at what it found on later
// turns, each of which returns while that look hangs.
TEST(StartUpSearch, AnAutomaticBuildAfterTheSearchWaitsForTheLook)
{
    StartUpFolder folder;
    const int& builds_started = folder.builds_started;
    HeldSearch held;
    SetupState state;
    const auto gate = std::make_shared<Gate>();
    state.search.work = held.work();
    state.looks.run.work = gated_look(gate, 0);
    std::string message;
    ASSERT_TRUE(init_setup_with(state, folder.launch, message)) << message;
    held.release();
    ASSERT_TRUE(wait_until(
        [&] {
            EXPECT_TRUE(setup_update(state, nullptr, WindowInput{}));
            return !state.startup_rest.waiting && gate->count(&Gate::reached) == 1;
        },
        wait_limit, "the search to be applied and a look to stall", std::chrono::milliseconds(1)));
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(setup_update(state, nullptr, WindowInput{}));
    EXPECT_EQ(builds_started, 0) << "started before the found files were judged";
    EXPECT_TRUE(state.startup_rest.build_waits);

    gate->let_through();
    ASSERT_TRUE(settle_looks(state, [&] { EXPECT_TRUE(setup_update(state, nullptr, WindowInput{})); }));
    EXPECT_EQ(builds_started, 1);
    EXPECT_TRUE(choices_ready(state.evaluation));
}

} // namespace
