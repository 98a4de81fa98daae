// The build runner with cft-fake-build standing in for PowerShell: "pwsh" on PATH natively, powershell.exe in the
// System folder under Wine, started exactly as the real one would be.
#include "setup/build_flow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#endif

#include "game_files.hpp"
#include "test_files.hpp"
#include "look_turns.hpp"
#include "wait_until.hpp"
#include "process_helpers.hpp"
#include "ready_choices.hpp"
#include "platform/child_process.hpp"
#include "platform/known_folders.hpp"
#include "platform/process.hpp"
#include "scenario.hpp"
#include "setup/background/build_process.hpp"
#include "setup/startup.hpp"
#include "setup/setup_mode.hpp"


namespace fs = std::filesystem;
using namespace fixtures;

namespace {

#ifdef _WIN32
constexpr const char* newline = "\r\n"; // the stand-in prints in text mode, as console programs do
#else
constexpr const char* newline = "\n";
#endif

// The same program serves two ways: install() copies it to where PowerShell is looked for, and the
// output reader test starts it directly.
std::string fake_build()
{
    return native_program_path(CFT_FAKE_BUILD_EXE);
}

// What a start without PowerShell says, on each system.
std::string not_found_text()
{
#ifdef _WIN32
    return "PowerShell was not found at " + known_folder_path(KnownFolder::System) +
           "\\WindowsPowerShell\\v1.0\\powershell.exe.";
#else
    return "PowerShell (pwsh) was not found on PATH. Install PowerShell, then build again.";
#endif
}

// Where the runner looks for PowerShell, and the stand-in put there (or taken away).
struct PowerShellStandIn {
    explicit PowerShellStandIn([[maybe_unused]] const fs::path& scratch)
    {
#ifdef _WIN32
        program = from_utf8(known_folder_path(KnownFolder::System)) / "WindowsPowerShell" / "v1.0" / "powershell.exe";
#else
        program = scratch / "bin" / "pwsh";
        // getenv gives null for an unset PATH, which a std::string must not be built from, so
        // unset is remembered as empty. The text is copied before PATH changes, since getenv's
        // pointer need not outlive that change.
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        set_environment("PATH", (scratch / "bin").string() + ":" + old_path);
#endif
        install();
    }
    ~PowerShellStandIn()
    {
#ifndef _WIN32
        set_environment("PATH", old_path);
#endif
    }
    // Runs from the constructor and again in the test that takes PowerShell away, so it has to
    // work with or without a program already there.
    void install()
    {
        fs::create_directories(program.parent_path());
        std::error_code error;
        // Removing first makes the copy a new file instead of a write into the old one, which
        // POSIX systems can refuse while that program still runs. A missing file is no error here.
        fs::remove(program, error);
        fs::copy_file(fake_build(), program, fs::copy_options::overwrite_existing);
    }
    void remove() { fs::remove(program); }

    fs::path program;
    std::string old_path;
};

// Seconds on the steady clock, so a change of the system's time cannot stretch or cut a deadline.
// The polls are handed the same clock, and mixing in another would upset whatever they measure
// between two calls.
double now_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool alive(int64_t pid)
{
    return process_alive(pid);
}

class BuildFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_folder = temp.path / "CFT Recomp";
        write_file(setup_folder / "gerar-cft.ps1", "# build\n");
        SetupLaunch launch;
        launch.program_folder = utf8(setup_folder);
        launch.local_app_data = utf8(temp.path / "AppData");
        std::string message;
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs on a
        // state that was never set up. TearDown still runs.
        ASSERT_TRUE(init_setup_with(state, launch, message)) << message;
        // The names hold spaces and letters outside ASCII, so every build of this fixture also
        // carries them through the command line.
        state.choices = write_ready_choices(temp.path / "games", "base ñ.nsp", "update 日本.nsp");
        // The environment belongs to the whole test process and started programs inherit it. All
        // three values are set or cleared here so that nothing from an earlier test, such as the
        // speed of 1 in the log test, reaches this one.
        set_environment("CFT_FAKE_SPEED", "20");
        set_environment("CFT_FAKE_RATE", std::nullopt);
        set_environment("CFT_FAKE_ARGS_OUT", std::nullopt);
    }
    void TearDown() override
    {
        // This also runs after a test that gave up at an ASSERT, when the run may still have its
        // process and its reader thread.
        close_build_handles(state.run);
        set_environment("CFT_FAKE_SCENARIO", std::nullopt);
        set_environment("CFT_FAKE_ARGS_OUT", std::nullopt);
    }
    // Must come before start_build, because the started program finds its scenario through the
    // environment it inherits. One file is used for all of a test's scenarios, so each call
    // replaces the one before.
    void scenario(const std::string& text)
    {
        write_file(temp.path / "scenario.txt", text);
        set_environment("CFT_FAKE_SCENARIO", utf8(temp.path / "scenario.txt"));
    }
    // Polls as the frames do until the run is judged; the longest single poll in max_poll_seconds.
    void run_to_end(int timeout_seconds = 120)
    {
        const double deadline = now_seconds() + timeout_seconds;
        while (state.view.screen == SetupScreen::Building && now_seconds() < deadline) {
            const double before = now_seconds();
            poll_build_at(state, before);
            // Only the poll is timed, not the sleep after it. The maximum is never reset, so in a
            // test with several runs it covers all of them so far.
            max_poll_seconds = std::max(max_poll_seconds, now_seconds() - before);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // An ASSERT in a helper leaves only the helper. The test goes on, and its own checks of
        // the screen then fail as well.
        ASSERT_NE(state.view.screen, SetupScreen::Building) << "the run did not end";
    }
    // A second window of setup on the same folder, with the same choices, asked to build.
    void start_second_window(SetupState& second)
    {
        SetupLaunch launch;
        // The same two folders as in SetUp, so both windows work out the same events file, log and
        // lock, which is what makes them compete.
        launch.program_folder = utf8(setup_folder);
        launch.local_app_data = utf8(temp.path / "AppData");
        std::string message;
        // A failure here returns before start_build but does not stop the caller, which is why the
        // tests wrap this helper in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(init_setup_with(second, launch, message)) << message;
        second.choices = state.choices;
        start_build(second);
    }
    // Asks for the end of what the notice names; true once the notice says it has ended.
    [[nodiscard]] testing::AssertionResult ends_earlier_build(SetupState& window)
    {
        // Asked once; the end itself is only noticed by the repeated follow_build_holders calls
        // below, which update the notice.
        end_earlier_build(window);
        return fixtures::wait_until(
            [&] {
                follow_build_holders(window, now_seconds());
                return window.notice.text == "The earlier build was ended. You can build now.";
            },
            fixtures::wait_limit, "the end of the earlier build");
    }
    std::vector<std::string> output_lines()
    {
        // The reader thread adds to recent_output while the test looks. The lines are copied
        // before the lock is released, so callers can go through them without holding it.
        const std::lock_guard lock(state.run.output->output_lock);
        return {state.run.output->recent_output.begin(), state.run.output->recent_output.end()};
    }
    // Waits for a printed "<prefix><number>" line while the build runs.
    int64_t wait_for_pid(const std::string& prefix)
    {
        // 1500 rounds with 20 ms of sleep each, so it gives up after 30 seconds at the earliest.
        for (int i = 0; i < 1500; ++i) {
            // rfind with position 0 matches only at the start of a line, so "child pid " does not
            // take "grandchild pid 812" for its own. From "child pid 811" the number after the
            // prefix, 811, is returned.
            for (const std::string& line : output_lines())
                if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size());
            // Polling goes on while waiting so that the run is followed as it would be in the
            // window, not left alone until the line appears.
            poll_build_at(state, now_seconds());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Zero stands for "not seen"; callers check for a pid above 0 before they use it, since a
        // signal sent to 0 would hit the test's own group.
        return 0;
    }

    TempFolder temp;
    fs::path setup_folder;
    SetupState state;
    // Must stay declared after temp, whose path it is built from. Members are destroyed in
    // reverse, so PATH is put back before the temporary folder goes.
    PowerShellStandIn powershell{temp.path};
    double max_poll_seconds = 0.0;
};

// The setup folder deleted while setup runs: no build starts, the screen says why, and the folder is not made again.
TEST_F(BuildFlow, ASetupFolderThatIsGoneIsNotMadeAgain)
{
    scenario("start\ndone\nexit 0\n");
    fs::remove_all(setup_folder);
    state.view.screen = SetupScreen::Files;
    ASSERT_TRUE(settle_looks(state, [&] { ASSERT_TRUE(setup_update(state, nullptr, WindowInput{})); }));
    // Checked before the start, so the refusal below rests on what the turns found out and not on
    // a failed attempt to write into the folder.
    EXPECT_TRUE(state.place.setup_folder_gone);
    start_build(state);
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    EXPECT_EQ(state.notice.text, tr(TextId::note_setup_gone));
    EXPECT_FALSE(fs::exists(setup_folder)) << "made again";
}

// The good path from start to end: the notice stays empty, the screen goes from Building to Ready,
// and the record of what was built is written.
TEST_F(BuildFlow, ADoneEventAndExitZeroIsAGoodBuild)
{
    scenario("start\nprint building\ndone\nexit 0\n");
    start_build(state);
    ASSERT_EQ(state.notice.text, "");
    EXPECT_EQ(state.view.screen, SetupScreen::Building);
    EXPECT_TRUE(state.run.running);
    EXPECT_TRUE(state.view.focus_primary);
    // Cleared by hand so that finding it set after the run shows that the end screen asked for the
    // focus again.
    state.view.focus_primary = false;
    run_to_end();
    EXPECT_EQ(state.view.screen, SetupScreen::Ready);
    EXPECT_FALSE(state.run.running);
    EXPECT_EQ(state.run.exit_code, 0u);
    EXPECT_TRUE(state.view.focus_primary);
    EXPECT_EQ(state.follower.model.state, BuildState::Done);
    // The record holds a signature of the release and the choices, so a later change to either no
    // longer matches what was built.
    EXPECT_EQ(read_ini(state.places.built_record_path).at("built"),
              build_signature(state.places.release, state.choices));
    // The record alone does not make a game built; the executable must be there too. Comparing
    // with the file's existence holds whether or not this run left one.
    EXPECT_TRUE(game_is_built(state.places, state.choices) == fs::exists(from_utf8(state.places.game_exe)));
}

// Ready needs both the done event and exit code 0; these cases take away one or the other, or
// both.
TEST_F(BuildFlow, EveryOtherEndIsAStop)
{
    // The expected reasons show an order: an error event's text comes first, even when it is
    // empty; then the last printed line with text; then a sentence with the exit code. With "print
    // printed", a bare "error" and exit 1 the reason is therefore empty, not "printed".
    const struct {
        const char* what;
        std::string scenario;
        std::string reason;
        uint32_t exit_code;
    } cases[] = {
        {"done but exit 1", "start\ndone\nexit 1\n", "The build ended with exit code 1 and printed nothing.", 1},
        {"a silent crash", "start\ncrash 9\n", "The build ended with exit code 9 and printed nothing.", 9},
        {"only blank lines", "start\nprint  \ncrash 3\n", "The build ended with exit code 3 and printed nothing.", 3},
        {"exit 0 without done", "start\nprint the last words\nexit 0\n", "the last words", 0},
        {"an error event's text wins", "start\nprint printed\nerror Disk full\nexit 1\n", "Disk full", 1},
        {"an error event without text stays without", "start\nprint printed\nerror\nexit 1\n", "", 1},
        {"a crash", "start\nprint before the crash\ncrash 9\n", "before the crash", 9},
    };
    for (const auto& c : cases) {
        scenario(c.scenario);
        // An old record is planted before each run. Its absence right after the start shows that
        // the start removes it, and its absence after the end shows that a failed run writes none.
        write_ini(state.places.built_record_path, {{"built", "old"}});
        start_build(state);
        EXPECT_FALSE(fs::exists(from_utf8(state.places.built_record_path)))
            << c.what << ": the old record goes at the start";
        run_to_end();
        EXPECT_EQ(state.view.screen, SetupScreen::Stopped) << c.what;
        EXPECT_EQ(state.follower.model.state, BuildState::Failed) << c.what;
        EXPECT_EQ(state.follower.model.error_text, c.reason) << c.what;
        EXPECT_EQ(state.run.exit_code, c.exit_code) << c.what;
        EXPECT_FALSE(fs::exists(from_utf8(state.places.built_record_path))) << c.what;
    }
}

TEST_F(BuildFlow, TheReasonIsTheLastLineWithText)
{
    std::string text = "start\n";
    for (int i = 1; i <= 250; ++i) text += "print line " + std::to_string(i) + "\n";
    // Two blank lines and then one without a line feed: the blanks must be passed over as a
    // reason, and the unfinished line must still count as a line.
    text += "print    \neprint \t \nprint-nolf unfinished\nexit 1\n";
    scenario(text);
    start_build(state);
    run_to_end();
    EXPECT_EQ(state.view.screen, SetupScreen::Stopped);
    EXPECT_EQ(state.follower.model.error_text, "unfinished") << "the last line, also without a line feed";
    const std::vector<std::string> lines = output_lines();
    ASSERT_EQ(lines.size(), recent_output_limit);
    EXPECT_EQ(lines.front(), "line 54");
    EXPECT_EQ(lines[lines.size() - 2], "\t ") << "whole lines, carriage return gone";
    EXPECT_EQ(lines.back(), "unfinished");
}

// The run has ended and left far more events than one read takes: the done event at their end still decides.
TEST(BuildJudgement, ReadsEveryEventLeftBeforeJudging)
{
    TempFolder temp;
    const fs::path events = temp.path / "events.jsonl";
    write_file(events, R"({"type":"start","t":1000})"
                       "\n");
    // Growing a file this way fills it with zero bytes. With no line feed among them they make a
    // single line longer than three reads can take.
    fs::resize_file(events, fs::file_size(events) + 3 * refresh_budget); // one overlong line
    // The leading line feed ends the overlong line, so the done event stands on a line of its own.
    // Binary mode keeps the line feeds as written.
    std::ofstream(events, std::ios::binary | std::ios::app) << "\n" << R"({"type":"done","t":1900})"
                                                                << "\n";
    SetupState state;
    state.places.built_record_path = utf8(temp.path / "built.ini");
    state.view.screen = SetupScreen::Building;
    reset_follower(state.follower, utf8(events), make_setup_model());
    // The run is put together by hand as it looks after its end: no process, the output finished,
    // and a reader thread that has nothing to do but can still be joined like a real one.
    state.run.running = false; // PowerShell's end was seen, with exit code 0
    state.run.output->finished = true;
    state.run.reader = std::thread([] {});

    // One poll has to be enough. If it judged after a single read it would still be inside the
    // overlong line, would not have met the done event, and would call a good build failed.
    EXPECT_TRUE(poll_build_at(state, 1.0));
    EXPECT_EQ(state.view.screen, SetupScreen::Ready);
    EXPECT_EQ(state.follower.model.state, BuildState::Done);
}

// Whatever a line's length, setup keeps only its start (cut on a character boundary) while the log keeps every byte;
// the last line counts even without its line feed.
TEST_F(BuildFlow, LongLinesAreKeptCutAndLoggedWhole)
{
    // 8 << 20 is 8,388,608 bytes in one line. The second text has 1,048,576 characters of two
    // bytes each, 2,097,152 bytes.
    const std::string long_line(std::size_t{8} << 20, 'x');
    std::string accents;
    for (int i = 0; i < (1 << 20); ++i) accents += "\xC3\xA9"; // é, two bytes each
    scenario("start\nprint " + long_line + "\nprint-nolf " + accents + "\nexit 1\n");
    start_build(state);
    run_to_end();
    const std::vector<std::string> lines = output_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), kept_line_limit);
    // The dots count towards the limit, so a cut line of one-byte characters comes out at exactly
    // kept_line_limit.
    EXPECT_EQ(lines[0], long_line.substr(0, kept_line_limit - 3) + "...");
    const std::string& reason = state.follower.model.error_text;
    EXPECT_EQ(reason, lines[1]) << "the unfinished last line is the reason";
    // At most the limit, not exactly: room is left for the three dots, and if the bytes before
    // them are an odd number, the last two-byte character no longer fits and the line ends one
    // byte short.
    ASSERT_LE(reason.size(), kept_line_limit);
    ASSERT_GE(reason.size(), 5u);
    EXPECT_EQ(reason.substr(reason.size() - 5), "\xC3\xA9...") << "cut between characters, not inside one";
    // The log also holds the line end between the two texts, so its size is at least their sum and
    // not equal to it.
    EXPECT_GE(fs::file_size(from_utf8(state.places.log_path)), long_line.size() + accents.size());
}

// Spaces and tabs alone do not count as text. The line found is returned untrimmed, and an empty
// result covers both no lines and only blank ones.
TEST(LastMeaningfulLine, SkipsBlankLines)
{
    EXPECT_EQ(last_meaningful_line({"a", "b", "  ", "\t", ""}), "b");
    EXPECT_EQ(last_meaningful_line({" x\t"}), " x\t") << "whole and unchanged";
    EXPECT_EQ(last_meaningful_line({" ", "\t\t"}), "");
    EXPECT_EQ(last_meaningful_line({}), "");
}

// Two runs in a row: the first shows that the log misses nothing under a flood of output, the
// second that no trace of the first is left once a new run starts.
TEST_F(BuildFlow, TheLogHoldsEveryByteAndTheNextRunStartsClean)
{
    constexpr int64_t flood_bytes = 100'000'000;
    scenario("start\nprint first\neprint second\nflood " + std::to_string(flood_bytes) +
             "\nprint-nolf tail\ndone\nexit 0\n");
    start_build(state);
    run_to_end(300);
    EXPECT_EQ(state.view.screen, SetupScreen::Ready);
    const std::string expected =
        std::string("first") + newline + "second" + newline + flood_text(flood_bytes) + "tail";
    const std::string log = read_text(from_utf8(state.places.log_path));
    ASSERT_EQ(log.size(), expected.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would try to print both texts, about 100 MB
    // each, on a mismatch. The sizes are checked first for a readable failure.
    EXPECT_TRUE(log == expected) << "the log differs from what was printed";

    // A second run: empty events, the six default steps, no remembered output, a truncated log.
    set_environment("CFT_FAKE_SPEED", "1");
    // The sleep stands before the start event, which leaves time to look at the new run while its
    // events file is still empty.
    scenario("sleep 1500\nstart\ndone\nexit 0\n");
    start_build(state);
    // The events file must be empty as soon as start_build returns; otherwise the first poll could
    // read the old done event. The log gets more time below: up to 50 looks, 20 ms apart, about a
    // second.
    EXPECT_EQ(fs::file_size(from_utf8(state.places.events_path)), 0u);
    EXPECT_TRUE(state.follower.model == make_setup_model());
    EXPECT_TRUE(output_lines().empty());
    for (int i = 0; i < 50 && fs::file_size(from_utf8(state.places.log_path)) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(fs::file_size(from_utf8(state.places.log_path)), 0u);
    // A poll that finds no events must leave the default model as it is.
    poll_build_at(state, now_seconds());
    EXPECT_EQ(state.follower.model.steps.size(), 6u) << "the defaults show until the start event";
    EXPECT_FALSE(state.follower.model.started);
    run_to_end();
    EXPECT_EQ(state.view.screen, SetupScreen::Ready);
}

// The processes print their own pids, so the test can check each one from outside, without relying
// on what setup believes about the tree.
TEST_F(BuildFlow, CancelEndsEveryProcessOfTheBuild)
{
    scenario("start\nstep compile\nspawn-grandchild\nhang\n");
    start_build(state);
    const int64_t child = wait_for_pid("child pid ");
    const int64_t grandchild = wait_for_pid("grandchild pid ");
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(alive(child));
    cancel_build(state);
    // cancel_build only asks for the end. The screen changes in a later poll, once the end has
    // been seen, so the judgement is made in one place for cancelled and finished runs alike.
    EXPECT_EQ(state.view.screen, SetupScreen::Building) << "until the end is seen";
    run_to_end();
    EXPECT_EQ(state.view.screen, SetupScreen::Stopped);
    EXPECT_EQ(state.follower.model.error_text, "Cancelled. Building again continues where it stopped.");
    EXPECT_NE(state.run.exit_code, 0u);
    EXPECT_TRUE(gone_within(child, fixtures::wait_limit_ms));
    EXPECT_TRUE(gone_within(grandchild, fixtures::wait_limit_ms));
}

// A close request while the build is on its way out (Cancel pressed, or its end seen and its tree being settled)
// asks nothing: setup closes as soon as the build has ended, on a turn of its own.
TEST_F(BuildFlow, ClosingWhileTheBuildEndsClosesOnceItHasEnded)
{
    for (const bool cancelled : {true, false}) {
        scenario(cancelled ? "start\nhang\n" : "start\nspawn-child\nsleep 300\nexit 1\n");
        // The round before left an end screen and possibly other view state; a fresh view keeps it
        // from answering this round's checks.
        state.view = {};
        start_build(state);
        ASSERT_EQ(state.view.screen, SetupScreen::Building) << state.notice.text;
        if (cancelled) {
            cancel_build(state);
        } else {
            // The window's turns alone (their clock is not the one wait_for_pid polls with).
            ASSERT_TRUE(wait_until([&] { return !setup_update(state, nullptr, WindowInput{}) || !state.run.running; },
                                   wait_limit, "the end of PowerShell to be seen"));
            const std::vector<std::string> lines = output_lines();
            // Without the child there would be nothing left to settle after PowerShell's end, and
            // the close request would not arrive in the state this case is about.
            ASSERT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind("child pid ", 0) == 0; }));
        }
        WindowInput close;
        close.quit_requested = true;
        // setup_update returns false when setup is to close. That may already happen on this turn
        // if the build's end was just seen, so both outcomes are accepted; a prompt is not.
        const bool stays = setup_update(state, nullptr, close);
        EXPECT_FALSE(state.view.stop_prompt) << cancelled;
        if (stays) { // the usual case: the end takes a few more turns
            EXPECT_EQ(state.view.screen, SetupScreen::Building) << cancelled;
            EXPECT_TRUE(wait_until([&] { return !setup_update(state, nullptr, WindowInput{}); }, wait_limit,
                                   "setup to close once the build has ended"))
                << cancelled;
        }
        EXPECT_NE(state.view.screen, SetupScreen::Building) << cancelled << ": closed only after the end";
        // The fixture's TearDown runs only after the last round, so the first round's process and
        // reader are let go here.
        close_build_handles(state.run);
    }
}

TEST_F(BuildFlow, LeavingDuringABuildEndsEveryProcessOfIt)
{
    scenario("start\nspawn-grandchild\nhang\n");
    start_build(state);
    const int64_t child = wait_for_pid("child pid ");
    const int64_t grandchild = wait_for_pid("grandchild pid ");
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    // Taken before setup_shutdown, since afterwards the run may have no process left to ask for
    // its pid.
    const int64_t powershell = child_pid(state.run.process);
    setup_shutdown(state);
    EXPECT_TRUE(gone_within(powershell, fixtures::wait_limit_ms));
    EXPECT_TRUE(gone_within(child, fixtures::wait_limit_ms));
    EXPECT_TRUE(gone_within(grandchild, fixtures::wait_limit_ms));
    // Destroying a std::thread that can still be joined ends the whole program, so leaving must
    // have joined the reader.
    EXPECT_FALSE(state.run.reader.joinable());
}

#ifndef _WIN32
// A process that left the build's group and session with an empty environment, holding the output, still ends with
// the build however the build ends.
TEST_F(BuildFlow, AProcessThatLeftTheBuildEndsWithIt)
{
    // "wait" keeps the script alive as long as its background process, so the first two cases end
    // a running build. With "exit 0" the script ends by itself and the end function has nothing to
    // do.
    const struct {
        const char* what;
        const char* script_end;
        void (*end)(SetupState&);
    } cases[] = {
        {"cancelled", "wait\n", [](SetupState& setup) { cancel_build(setup); }},
        {"setup leaves", "wait\n", [](SetupState& setup) { setup_shutdown(setup); }},
        {"the script ends", "exit 0\n", [](SetupState&) {}},
    };
    for (const auto& c : cases) {
        write_file(powershell.program, std::string("#!/bin/sh\nsetsid env -i /bin/sleep 300 & echo \"escaped $!\"\n") +
                                           c.script_end);
        fs::permissions(powershell.program, fs::perms::owner_all);
        start_build(state);
        ASSERT_EQ(state.view.screen, SetupScreen::Building) << c.what << state.notice.text;
        const int64_t escaped = wait_for_pid("escaped ");
        ASSERT_GT(escaped, 0) << c.what;
        c.end(state);
        // After setup_shutdown there may be no process left to poll for; in the other cases the
        // end has to be followed to its judgement.
        if (state.run.process != nullptr) run_to_end(30);
        EXPECT_TRUE(gone_within(escaped, fixtures::wait_limit_ms)) << c.what;
        close_build_handles(state.run);
        // Put back so that Building in the next round can only come from that round's start.
        state.view.screen = SetupScreen::Files;
    }
}
#endif

// A second setup on the same folder, or a later start while a process of an earlier build lives, starts nothing:
// the build that runs keeps its events, its log and its lock.
TEST_F(BuildFlow, NoSecondBuildStartsBesideOneThatRuns)
{
    scenario("start\nstep compile\nspawn-grandchild\nhang\n");
    start_build(state);
    ASSERT_EQ(state.view.screen, SetupScreen::Building) << state.notice.text;
    // Waiting for the grandchild makes sure the first build is well under way and has written
    // events before the second window tries.
    ASSERT_GT(wait_for_pid("grandchild pid "), 0);
    const std::string events_before = read_text(from_utf8(state.places.events_path));
    ASSERT_FALSE(events_before.empty());

    SetupState second;
    ASSERT_NO_FATAL_FAILURE(start_second_window(second));
    EXPECT_EQ(second.view.screen, SetupScreen::Files);
    EXPECT_EQ(second.notice.text,
              "A build of this folder is still running, started earlier or by another window of setup. Wait for it to "
              "end, or end it, then try again.");
    // Only the beginning is compared, because the running build may add events between the two
    // reads. A second start that emptied the file would lose that beginning.
    EXPECT_EQ(read_text(from_utf8(state.places.events_path)).substr(0, events_before.size()), events_before)
        << "the running build's events are left alone";

    cancel_build(state);
    run_to_end(60);
    EXPECT_EQ(state.view.screen, SetupScreen::Stopped);
    scenario("start\ndone\nexit 0\n");
    // The same refused window tries again without being set up anew: a refusal must not leave it
    // unable to build.
    start_build(second);
    EXPECT_EQ(second.view.screen, SetupScreen::Building) << "free once the first has ended: " << second.notice.text;
    // TearDown looks after the fixture's own state only, so this second run has to be ended here.
    setup_shutdown(second);
}

#ifndef _WIN32
// A refused start names what holds the folder (program and pid) and offers to end it; once ended, a build starts.
TEST_F(BuildFlow, ARefusedStartNamesWhatHoldsTheFolderAndEndsItOnRequest)
{
    scenario("start\nstep compile\nspawn-grandchild\nhang\n");
    start_build(state);
    ASSERT_EQ(state.view.screen, SetupScreen::Building) << state.notice.text;
    const int64_t grandchild = wait_for_pid("grandchild pid ");
    ASSERT_GT(grandchild, 0);
    // Here the child is the process setup itself started, in PowerShell's place, not the one whose
    // pid is printed as "child pid".
    const int64_t child = child_pid(state.run.process);

    SetupState second;
    ASSERT_NO_FATAL_FAILURE(start_second_window(second));
    EXPECT_EQ(second.view.screen, SetupScreen::Files);
    // The refusal appears at once with a general text; the names arrive with later calls of
    // follow_build_holders, so the test polls for them.
    EXPECT_TRUE(fixtures::wait_until(
        [&] {
            follow_build_holders(second, now_seconds());
            return build_holders_offered(second);
        },
        fixtures::wait_limit, "the holders named"))
        << second.notice.text;
    // A reference into the notice, so it has to be read before ends_earlier_build puts another
    // text there.
    const std::string& named = second.notice.text;
    EXPECT_EQ(named.rfind("A build of this folder is still running: ", 0), 0u) << named;
    for (const int64_t pid : {child, grandchild})
        EXPECT_NE(named.find(" (" + std::to_string(pid) + ")"), std::string::npos) << pid << ": " << named;

    EXPECT_TRUE(ends_earlier_build(second)) << second.notice.text;
    EXPECT_FALSE(build_holders_offered(second));
    run_to_end(60); // the first window sees its build end
    EXPECT_EQ(state.view.screen, SetupScreen::Stopped);
    scenario("start\ndone\nexit 0\n");
    start_build(second);
    EXPECT_EQ(second.view.screen, SetupScreen::Building) << second.notice.text;
    setup_shutdown(second);
}

// A process of an earlier build that holds no lock (its keeper was killed, it dropped its descriptors) still carries
// the build's events file: no build starts beside it, it is named and can be ended. One that carries another folder's
// events file is none of this folder's.
TEST_F(BuildFlow, AnEarlierBuildsProcessWithoutTheLockHoldsUpTheStart)
{
    // Two sleeps that differ only in the events path they carry in their environment, so nothing
    // else can explain why one holds up the start and the other does not.
    const struct {
        const char* what;
        std::string events;
        bool holds_up;
    } processes[] = {{"this folder's", state.places.events_path, true},
                     {"another folder's", state.places.events_path + ".other", false}};
    std::vector<ChildProcess*> started;
    for (const auto& p : processes) {
        ChildLaunch launch;
        launch.program = "sleep";
        launch.args = {"300"};
        launch.environment = {{"CFT_EVENTS", p.events}};
        started.push_back(start_child(launch).process);
        ASSERT_NE(started.back(), nullptr) << p.what;
    }
    // A look for earlier builds runs over several calls. The start is tried only after one has
    // finished, so that it can judge by the result.
    EXPECT_TRUE(fixtures::wait_until(
        [&] {
            follow_build_holders(state, now_seconds());
            return earlier_build_looked(state.run);
        },
        fixtures::wait_limit, "a look for an earlier build"));
    start_build(state);
    EXPECT_EQ(state.view.screen, SetupScreen::Files) << "no build beside the earlier one";
    EXPECT_TRUE(build_holders_offered(state));
    for (std::size_t i = 0; i < started.size(); ++i)
        EXPECT_EQ(state.notice.text.find("sleep (" + std::to_string(child_pid(started[i])) + ")") != std::string::npos,
                  processes[i].holds_up)
            << processes[i].what << ": " << state.notice.text;

    EXPECT_TRUE(ends_earlier_build(state)) << state.notice.text;
    // The one that held up the start must have been killed: 128 + 9 gives 137, the shell's way of
    // writing an end by SIGKILL. The other gets a wait of 0 ms, and no exit code means it still
    // runs.
    for (std::size_t i = 0; i < started.size(); ++i)
        EXPECT_EQ(wait_child(started[i], processes[i].holds_up ? fixtures::wait_limit_ms : 0),
                  processes[i].holds_up ? std::optional<int>(128 + SIGKILL) : std::nullopt)
            << processes[i].what;
    scenario("start\ndone\nexit 0\n");
    start_build(state);
    EXPECT_EQ(state.view.screen, SetupScreen::Building) << state.notice.text;
    run_to_end();
    // The test started these processes itself, so it also ends and releases them; the second sleep
    // would otherwise run on for up to 300 seconds.
    for (ChildProcess* child : started) {
        kill_child_tree(child);
        wait_child(child, fixtures::wait_limit_ms);
        release_child(child);
    }
}

// The keeper killed from outside in the middle of a build (SIGKILL: it cannot end the tree first): the build still
// ends with everything it started, the screen says what happened (never a made-up exit code), and a new build can
// start once nothing of the old one lives. A stopped keeper holds up neither a Cancel nor the build's end.
TEST_F(BuildFlow, ABuildEndsWholeWhateverBecomesOfItsKeeper)
{
    const struct {
        const char* what;
        int signal;
        bool cancel;
        const char* reason;
    } cases[] = {
        {"keeper killed", SIGKILL, false,
         "Setup lost track of the build: the process that watched over it was ended from outside. The build was "
         "stopped."},
        {"keeper stopped, cancelled", SIGSTOP, true, "Cancelled. Building again continues where it stopped."},
    };
    for (const auto& c : cases) {
        scenario("start\nstep compile\nspawn-grandchild\nprint Compiling 10 of 900\nhang\n");
        start_build(state);
        ASSERT_EQ(state.view.screen, SetupScreen::Building) << c.what << state.notice.text;
        const int64_t child = wait_for_pid("child pid ");
        const int64_t grandchild = wait_for_pid("grandchild pid ");
        ASSERT_GT(child, 0) << c.what;
        ASSERT_GT(grandchild, 0) << c.what;
        // The keeper is not the process setup holds but that process's parent. A parent of 1 would
        // mean the process was already orphaned, and the signal must not go to pid 1.
        const auto keeper = static_cast<pid_t>(parent_of(child_pid(state.run.process)));
        ASSERT_GT(keeper, 1) << c.what;
        kill(keeper, c.signal);
        if (c.cancel) {
            cancel_build(state);
            EXPECT_TRUE(state.run.stopping) << c.what;
        }
        run_to_end(60);
        EXPECT_EQ(state.view.screen, SetupScreen::Stopped) << c.what;
        EXPECT_EQ(state.follower.model.error_text, c.reason) << c.what;
        EXPECT_TRUE(gone_within(child, fixtures::wait_limit_ms)) << c.what;
        EXPECT_TRUE(gone_within(grandchild, fixtures::wait_limit_ms)) << c.what;
        EXPECT_FALSE(build_leftovers_running(state.run)) << c.what;
        // Ending the tree may take a while, but each poll must return quickly or the window would
        // freeze. The bound covers every poll of this test so far.
        EXPECT_LT(max_poll_seconds, 0.5) << c.what << ": a poll waited for the tree";
        // A stopped process stays stopped until it is continued, so the keeper is let go on here
        // rather than left behind by the test.
        if (c.signal == SIGSTOP) kill(keeper, SIGCONT);

        scenario("start\ndone\nexit 0\n");
        start_build(state);
        EXPECT_EQ(state.view.screen, SetupScreen::Building) << c.what << state.notice.text;
        run_to_end();
        EXPECT_EQ(state.view.screen, SetupScreen::Ready) << c.what;
        state.view.screen = SetupScreen::Files;
    }
}
#endif

// The output is read to its end whatever becomes of the log, and the end screens say how far the log got and why.
TEST(BuildOutputReader, ALogThatCannotBeWrittenIsNamedAndTheOutputStillDrained)
{
    TempFolder temp;
    // Two ways to fail: /dev/full opens but refuses every write for lack of space, while the
    // missing folder already prevents the log from being created.
    const struct {
        const char* what;
        std::string log_path;
        const char* note_start;
    } cases[] = {
#ifndef _WIN32
        {"a full disk", "/dev/full", "The build log is incomplete: the disk was full after "},
#endif
        {"no folder for it", utf8(temp.path / "missing" / "setup-build.log"),
         "No build log was written: it could not be created (error "},
    };
    for (const auto& c : cases) {
        ChildLaunch launch;
        launch.program = fake_build();
        // A million bytes is more than a pipe holds by default. If the reader gave up along with
        // the log, the program would block while printing and never exit.
        write_file(temp.path / "scenario.txt", "flood 1000000\nprint the last line\nexit 0\n");
        launch.environment = {{"CFT_EVENTS", utf8(temp.path / "events.jsonl")},
                              {"CFT_FAKE_SCENARIO", utf8(temp.path / "scenario.txt")},
                              {"CFT_FAKE_SPEED", "1000"}};
        launch.output = ChildStream::Pipe;
        launch.error_joins_output = true;
        const ChildStart started = start_child(launch);
        ASSERT_NE(started.process, nullptr) << c.what;
        BuildRun run;
        // Called directly instead of on a thread, so it returns only at the end of the output. It
        // has to come before the wait, since nothing else empties the pipe.
        read_build_output({run.output, started.output, c.log_path}); // to the end of the output, here
        EXPECT_EQ(wait_child(started.process, 30000), std::optional<int>(0)) << c.what << ": never blocked on output";
        release_child(started.process);
        EXPECT_TRUE(run.output->finished) << c.what;
        EXPECT_EQ(last_meaningful_output(run), "the last line") << c.what;
        EXPECT_FALSE(run.output->log.complete) << c.what;
        // Only the start is compared, because the amount written and the error number that follow
        // differ from system to system.
        EXPECT_EQ(build_log_note(run).rfind(c.note_start, 0), 0u) << c.what << ": " << build_log_note(run);
    }
}

TEST_F(BuildFlow, ALeftoverHoldingTheOutputNeitherFreezesNorSurvives)
{
    // The script exits while a process it started still holds the output pipe.
    scenario("start\nspawn-child\ndone\nexit 0\n");
    start_build(state);
    const int64_t child = wait_for_pid("child pid ");
    ASSERT_GT(child, 0);
    run_to_end(30);
    EXPECT_EQ(state.view.screen, SetupScreen::Ready);
    // A pipe reaches its end only when every process holding its writing side is gone. A poll that
    // waited for the reader before ending the child would hang in the window's thread.
    EXPECT_LT(max_poll_seconds, 1.0) << "a poll waited for the leftover";
    EXPECT_TRUE(gone_within(child, fixtures::wait_limit_ms));
}

TEST_F(BuildFlow, WithoutPowerShellTheFilesScreenSaysWhy)
{
    powershell.remove();
    // Old record, old events and a model marked as started: leftovers of an earlier run, planted
    // to show that a start clears them even when PowerShell then cannot be found.
    write_ini(state.places.built_record_path, {{"built", "old"}});
    write_file(from_utf8(state.places.events_path), "old events\n");
    state.follower.model.started = true;
    start_build(state);
    EXPECT_EQ(state.notice.text, not_found_text());
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    EXPECT_FALSE(state.run.running);
    EXPECT_EQ(fs::file_size(from_utf8(state.places.events_path)), 0u) << "prepared before the start anyway";
    EXPECT_TRUE(state.follower.model == make_setup_model());
    EXPECT_FALSE(fs::exists(from_utf8(state.places.built_record_path)));
    // The same state is used again once the program is back, so a failed start must leave nothing
    // that blocks the next.
    powershell.install();
    scenario("start\ndone\nexit 0\n");
    start_build(state);
    EXPECT_EQ(state.notice.text, "") << "a new start clears the message";
    run_to_end();
}

// Something else where a run writes its files: nothing is opened there (a FIFO would block the window for good),
// nothing is removed, and the files screen names it.
TEST_F(BuildFlow, APathInTheWayIsNamedAndNothingStarts)
{
    // File puts a plain file where the build folder belongs; Folder and Fifo put something other
    // than a plain file where one of the run's files belongs.
    enum Obstacle { File, Folder, Fifo };
    const fs::path build = setup_folder / "build";
    // The notice writes paths with the platform's own separator, so the expected texts are built
    // with it.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    const struct {
        fs::path at;
        Obstacle obstacle;
        std::string named;
    } cases[] = {
        {build, File, "build is not a folder"},
        {build / "build-events.jsonl", Folder, "build" + sep + "build-events.jsonl is not a plain file"},
        {build / "setup-build.log", Folder, "build" + sep + "setup-build.log is not a plain file"},
#ifndef _WIN32
        {build / "build-events.jsonl", Fifo, "build" + sep + "build-events.jsonl is not a plain file"},
        {build / "setup-build.log", Fifo, "build" + sep + "setup-build.log is not a plain file"},
        {build / "setup-built.ini", Fifo, "build" + sep + "setup-built.ini is not a plain file"},
        {build / "build.lock", Fifo, "build" + sep + "build.lock is not a plain file"},
#endif
    };
    for (const auto& c : cases) {
        fs::remove_all(build);
        // For Folder the path itself becomes a directory, for Fifo only its parent does. For File
        // nothing is made, as the obstacle is "build" itself and its parent, the setup folder, is
        // already there.
        if (c.obstacle != File) fs::create_directories(c.obstacle == Folder ? c.at : c.at.parent_path());
        if (c.obstacle == File) write_file(c.at, "x");
#ifndef _WIN32
        if (c.obstacle == Fifo) {
            ASSERT_EQ(mkfifo(c.at.c_str(), 0600), 0);
        }
#endif
        const std::string expected = "Could not start the build: " + c.named + ". Remove it and try again.";
        // One attempt and all its signs together, so that the whole of it, the start included, can
        // be put under a time limit.
        const auto refused = [&] {
            start_build(state);
            return state.view.screen == SetupScreen::Files && state.notice.text == expected && !state.run.running;
        };
#ifdef _WIN32
        EXPECT_TRUE(refused()) << state.notice.text;
#else
        EXPECT_TRUE(passes_within(refused, 10)) << c.named; // a blocked open would not come back
#endif
        EXPECT_TRUE(fs::exists(c.at)) << "left where it was: " << c.named;
    }
}

#ifndef _WIN32
// A link planted where a run writes its log or its events is replaced by a plain file: what it leads to stays as it
// was, and the script appends its events to the new file by name.
TEST_F(BuildFlow, ALinkPlantedForALogOrEventsIsReplacedNotFollowed)
{
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"the log", state.places.log_path},
        {"the events", state.places.events_path},
    };
    for (const auto& c : cases) {
        const fs::path target = temp.path / "precious";
        write_file(target, "someone else's");
        fs::create_directories(from_utf8(c.path).parent_path());
        // create_symlink fails if the name is taken, and from the second case on the first run has
        // left real files there.
        fs::remove(from_utf8(c.path));
        fs::create_symlink(target, from_utf8(c.path));
        scenario("start\nprint building\ndone\nexit 0\n");
        start_build(state);
        ASSERT_EQ(state.notice.text, "") << c.what;
        run_to_end();
        EXPECT_EQ(state.view.screen, SetupScreen::Ready) << c.what;
        EXPECT_EQ(read_text(target), "someone else's") << c.what << ": written through the link";
        // symlink_status looks at the name itself without following it, so a link still in place
        // would fail here even though it leads to a plain file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(from_utf8(c.path)))) << c.what;
        EXPECT_NE(read_text(from_utf8(state.places.log_path)).find("building"), std::string::npos) << c.what;
        EXPECT_NE(read_text(from_utf8(state.places.events_path)).find("\"done\""), std::string::npos) << c.what;
    }
}
#endif

TEST_F(BuildFlow, PowerShellGetsTheScriptAndTheChoicesAsArguments)
{
    set_environment("CFT_FAKE_ARGS_OUT", utf8(temp.path / "args.txt"));
    scenario("start\ndone\nexit 0\n");
    // No folder, one that ends in a backslash, which could swallow a closing quote, and one with a
    // space, a letter outside ASCII and a slash at the end.
    for (const std::string& dlc : {std::string(), std::string("E:\\"), std::string("/DLC ñ/")}) {
        state.choices.dlc_dir = dlc;
        start_build(state);
        run_to_end();
        std::string expected;
        // The expected list comes from build_arguments itself: this test is about the arguments
        // arriving unchanged, while TheSwitchesInOrderAndTheDlcFolderOnlyWhenChosen fixes what
        // they are.
        for (const CommandArgument& arg : build_arguments(setup_path(state.places, build_script_name), state.choices))
            expected += arg.text + "\n";
        EXPECT_EQ(read_text(temp.path / "args.txt"), expected) << "'" << dlc << "'";
        EXPECT_EQ(state.view.screen, SetupScreen::Ready);
    }
}

TEST(BuildStartFailure, PipesThatCouldNotBeMadeAreNotBlamedOnPowerShell)
{
    ChildStart started;
    // 2 means "no such file" on both systems, ENOENT and ERROR_FILE_NOT_FOUND, so it gives the
    // text that says where PowerShell was looked for.
    started.error_code = 2;
    EXPECT_EQ(start_failure_text(started), not_found_text());
    started.error_code = 13; // EACCES, ERROR_INVALID_DATA: found but not started
    EXPECT_EQ(start_failure_text(started), "Could not start PowerShell (error 13).");
    started.error_code = 24; // ERROR_BAD_LENGTH on Windows, EMFILE on POSIX: the pipes, whatever the number
    // The flag decides before the number does; otherwise 24 would be reported as PowerShell
    // failing to start.
    started.pipe_failed = true;
    EXPECT_EQ(start_failure_text(started), "Could not start the build (pipe).");
}

TEST(BuildCommandLine, TheSwitchesInOrderAndTheDlcFolderOnlyWhenChosen)
{
    const std::string ps = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
    // PowerShell takes everything after the path that follows -File as arguments for the script,
    // so its own switches must come before it and the script's after.
    const std::string head = "\"" + ps +
                             "\" -NoProfile -NonInteractive -ExecutionPolicy Bypass -File \"C:\\CFT\\gerar-cft.ps1\""
                             " -NoUi -BaseNsp \"C:\\g\\b.nsp\" -UpdateNsp \"\" -Keys \"C:\\g\\prod.keys\"";
    const std::string script = "C:\\CFT\\gerar-cft.ps1";
    // An update left out is still passed, as an empty quoted argument, while an empty DLC folder
    // drops its switch altogether.
    EXPECT_EQ(windows_command_line(ps, build_arguments(script, {"C:\\g\\b.nsp", "", "C:\\g\\prod.keys", ""})), head);
    EXPECT_EQ(windows_command_line(ps, build_arguments(script, {"C:\\g\\b.nsp", "", "C:\\g\\prod.keys", "E:\\"})),
              head + " -DlcDir \"E:\\\\\"");
}

} // namespace
