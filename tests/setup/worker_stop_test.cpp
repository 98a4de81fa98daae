// Stopping a worker from the window, and closing setup, while the worker's read does not answer (a slow card, a
// network share): the window's call returns at once, the screen says it is stopping, and the end is seen on a later
// turn once the read answers. A worker left behind at exit owns what it uses: the window's records may go first.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "game_files.hpp"
#include "look_turns.hpp"
#include "setup/check_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/join_flow.hpp"
#include "setup/setup_mode.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// A read that does not answer until the test lets it: every pass waits for the release.
struct ReadGate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int held = 0; // passes waiting now

    void pass()
    {
        std::unique_lock hold(lock);
        ++held;
        changed.wait(hold, [&] { return open; });
        --held;
    }
    void release()
    {
        {
            const std::lock_guard hold(lock);
            open = true;
        }
        changed.notify_all();
    }
    int holding()
    {
        const std::lock_guard hold(lock);
        return held;
    }
};

using Clock = std::chrono::steady_clock;

// The window's calls of one case, timed: the longest is printed, never asserted.
struct WindowCalls {
    Clock::duration longest{};
    void operator()(const std::function<void()>& call)
    {
        const Clock::time_point start = Clock::now();
        call();
        longest = std::max(longest, Clock::now() - start);
    }
};

// Turns of the window until one of them says the task has ended; each turn timed.
bool ends_on_a_later_turn(WindowCalls& window, const std::function<bool()>& turn, const char* what)
{
    return wait_until(
        [&] {
            bool ended = false;
            window([&] { ended = turn(); });
            return ended;
        },
        wait_limit, what);
}

// Should a window's call wait for the held read after all, the read is let go after this, so that the test fails
// rather than hangs.
constexpr std::chrono::seconds watchdog_limit{20};

enum class Task { Check, Join, Search };
enum class Ending { Stop, Close };

class WorkerStop : public ::testing::Test {
protected:
    fs::path at(const std::string& relative) { return (temp.path / from_utf8(relative)).make_preferred(); }
    std::string p(const std::string& relative) { return utf8(at(relative)); }
    TempFolder temp;
};

TEST_F(WorkerStop, TheWindowNeverWaitsForAHeldRead)
{
    const std::string base = whole_package_bytes(us_base, 0x40000);
    write_split_parts(at("card/Base.nsp"), base, base.size() / 3 + 1);
    const std::string update = whole_package_bytes(us_update, 0x40000);
    write_split_parts(at("card/Update.nsp"), update, update.size() / 2 + 1);
    write_content_package(at("dump/base.nsp"), us_base, {std::string(1u << 20, 'c'), "meta"});
    write_keys(at("dump/prod.keys"));
    const struct {
        const char* what;
        Task task;
        Ending ending;
    } cases[] = {
        {"stop checking", Task::Check, Ending::Stop},
        {"stop joining", Task::Join, Ending::Stop},
        {"close setup while checking", Task::Check, Ending::Close},
        {"close setup while joining", Task::Join, Ending::Close},
        {"choose another folder while searching", Task::Search, Ending::Stop},
        {"close setup while searching", Task::Search, Ending::Close},
    };
    for (const auto& c : cases) {
        const auto gate = std::make_shared<ReadGate>();
        auto state = std::make_unique<SetupState>();
        state->places = setup_places_in(p("setup"), p("data"));
        state->places.settings_path = p("data/setup.ini");
        if (c.task == Task::Check) {
            state->choices = {p("dump/base.nsp"), "", p("dump/prod.keys"), ""};
            state->checks.run.before_read = [gate] { gate->pass(); };
            evaluate_choices(state->evaluation, state->choices); // judged, as by the window's look
            start_content_check(*state, 0.0);
        } else if (c.task == Task::Search) {
            state->search.work = [gate](const SearchRequest& request, const SearchSignals& signals) {
                gate->pass(); // a listing that does not answer, and sees no stop meanwhile
                return search_folders(request, signals);
            };
            start_folder_search(*state, {p("card")});
        } else {
            state->choices = {p("card/Base.nsp"), p("card/Update.nsp"), p("dump/prod.keys"), ""};
            state->joins.run.chunk_bytes = 4096;
            state->joins.run.after_chunk = [gate] { gate->pass(); };
            evaluate_choices(state->evaluation, state->choices);
            start_part_join(*state, 0.0);
        }
        ASSERT_TRUE(wait_until([&] { return gate->holding() > 0; }, wait_limit, "the worker's read to be held"))
            << c.what;

        std::atomic<bool> returned{false};
        std::thread watchdog([&] {
            if (!wait_until([&] { return returned.load(); }, watchdog_limit, "the window's call")) gate->release();
        });
        WindowCalls window;
        if (c.ending == Ending::Close)
            window([&] { setup_shutdown(*state); });
        else if (c.task == Task::Search)
            window([&] { start_folder_search(*state, {p("dump")}); });
        else if (c.task == Task::Check)
            window([&] { cancel_content_check(*state); });
        else
            window([&] { cancel_joining(*state); });
        returned = true;
        watchdog.join();
        EXPECT_GT(gate->holding(), 0) << c.what << ": the call waited until the read answered";

        if (c.task == Task::Search && c.ending == Ending::Stop) {
            window([&] { take_folder_search(*state); });
            EXPECT_TRUE(search_running(state->search)) << c.what << ": a turn while the read is held changes nothing";
            gate->release();
            EXPECT_TRUE(ends_on_a_later_turn(window, [&] { return take_folder_search(*state); },
                                             "the folder chosen last to be searched on a later turn"))
                << c.what;
            EXPECT_EQ(state->choices.base, p("dump/base.nsp")) << c.what;
        } else if (c.ending == Ending::Stop) {
            const auto stopping = [&] {
                return c.task == Task::Check ? files_check_stopping(state->checks.run)
                                             : part_join_stopping(state->joins.run);
            };
            EXPECT_TRUE(stopping()) << c.what;
            window([&] { poll_content_check(*state); });
            window([&] { poll_part_join(*state); });
            EXPECT_TRUE(stopping()) << c.what << ": a turn while the read is held changes nothing";
            gate->release();
            EXPECT_TRUE(wait_until(
                [&] {
                    window([&] {
                        poll_content_check(*state);
                        poll_part_join(*state);
                    });
                    return !files_check_running(state->checks.run) && !joining(*state);
                },
                wait_limit, "the end to be seen on a later turn"))
                << c.what;
            EXPECT_FALSE(stopping()) << c.what;
            if (c.task == Task::Join)
                EXPECT_EQ(state->notice.text, "Joining stopped. Nothing was kept.") << c.what;
            else
                EXPECT_FALSE(state->checks.known) << c.what << ": a stopped check keeps nothing";
        } else {
            state.reset(); // the window's records go while the worker is still held
            gate->release();
            EXPECT_TRUE(wait_until([&] { return gate.use_count() == 1; }, wait_limit,
                                   "the worker left behind to end and let go of what it owned"))
                << c.what;
        }
        EXPECT_TRUE(names_holding(at("card"), ".tmp").empty()) << c.what << ": the join's temporary is gone";
        std::cout << c.what << ": longest call on the window's thread "
                  << std::chrono::duration_cast<std::chrono::microseconds>(window.longest).count() << " us\n";
    }
}

// A whole package to check and a split one to join, each chosen with the keys in a setup of its own.
class TaskStart : public WorkerStop {
protected:
    void SetUp() override
    {
        write_content_package(at("dump/base.nsp"), us_base, {std::string(1u << 20, 'c'), "meta"});
        write_keys(at("dump/prod.keys"));
        write_split_parts(at("card/Base.nsp"), base, base.size() / 3 + 1);
    }
    std::unique_ptr<SetupState> state_for(Task task)
    {
        auto state = std::make_unique<SetupState>();
        state->places = setup_places_in(p("setup"), p("data"));
        state->places.settings_path = p("data/setup.ini");
        state->choices = {task == Task::Check ? p("dump/base.nsp") : p("card/Base.nsp"), "", p("dump/prod.keys"), ""};
        return state;
    }
    const std::string base = whole_package_bytes(us_base, 0x40000);
    static constexpr struct {
        const char* what;
        Task task;
    } cases[] = {
        {"check the files", Task::Check},
        {"join the parts", Task::Join},
    };
};

// Beginning a task whose first reads (the packages' sizes, the parts' stamps and the free space) do not answer: the
// window's call returns at once, and the task goes on once they answer.
TEST_F(TaskStart, BeginningNeverWaitsForAHeldSize)
{
    for (const auto& c : cases) {
        const auto gate = std::make_shared<ReadGate>();
        const std::unique_ptr<SetupState> state = state_for(c.task);
        const bool check = c.task == Task::Check;
        evaluate_choices(state->evaluation, state->choices); // judged before, as by the window's look
        state->checks.run.before_size = [gate] { gate->pass(); };
        state->joins.run.before_parts = [gate] { gate->pass(); };

        std::atomic<bool> returned{false};
        std::thread watchdog([&] {
            if (!wait_until([&] { return returned.load(); }, watchdog_limit, "the window's call")) gate->release();
        });
        WindowCalls window;
        window([&] { check ? start_content_check(*state, 0.0) : start_part_join(*state, 0.0); });
        returned = true;
        watchdog.join();
        ASSERT_TRUE(wait_until([&] { return gate->holding() > 0; }, wait_limit, "the worker's first look to be held"))
            << c.what << ": the call waited until the read answered";
        const auto turn = [&] { return check ? poll_content_check(*state) : poll_part_join(*state); };
        window([&] { turn(); });
        if (check) {
            EXPECT_FALSE(files_check_bytes_total(state->checks.run)) << c.what << ": no total while a size is held";
            EXPECT_EQ(files_check_fraction(state->checks.run), 0.0f) << c.what;
            EXPECT_TRUE(files_check_running(state->checks.run)) << c.what;
        } else {
            EXPECT_EQ(part_join_bytes_total(state->joins.run), 0u) << c.what << ": no total while a stamp is held";
            EXPECT_EQ(part_join_fraction(state->joins.run), 0.0f) << c.what;
            EXPECT_TRUE(joining(*state)) << c.what;
        }

        gate->release();
        EXPECT_TRUE(ends_on_a_later_turn(window, turn, "the task to end on a later turn")) << c.what;
        if (check) {
            ASSERT_TRUE(state->checks.known) << c.what;
            EXPECT_EQ(state->checks.known->outcome, CheckOutcome::Match) << c.what;
            EXPECT_EQ(files_check_bytes_total(state->checks.run), content_bytes_of(p("dump/base.nsp"))) << c.what;
        } else {
            EXPECT_EQ(state->notice.kind, NoticeKind::Good) << c.what << ": " << state->notice.text;
            EXPECT_EQ(state->choices.base, p("card/Base (joined).nsp")) << c.what;
            EXPECT_EQ(part_join_bytes_total(state->joins.run), base.size()) << c.what;
        }
        std::cout << c.what << ": longest call on the window's thread "
                  << std::chrono::duration_cast<std::chrono::microseconds>(window.longest).count() << " us\n";
    }
}

// "Check the files" or "Join the parts" clicked before the choices are judged: the look runs beside the window, which
// never judges them itself, the button says so, and the task starts on the turn the look answers.
TEST_F(TaskStart, AClickBeforeTheChoicesAreJudgedWaitsForTheLook)
{
    for (const auto& c : cases) {
        const auto gate = std::make_shared<Gate>();
        const std::unique_ptr<SetupState> state = state_for(c.task);
        const bool check = c.task == Task::Check;
        state->evaluation.evaluated = {"/earlier/base.nsp", "", "", ""}; // judged for other choices
        state->looks.run.work = gated_look(gate, 0);
        const auto started = [&] { return check ? files_check_running(state->checks.run) : joining(*state); };
        const auto waiting = [&] { return check ? check_start_waiting(*state) : join_start_waiting(*state); };
        const auto turn = [&] { check ? poll_check_start(*state, 1.0) : poll_join_start(*state, 1.0); };

        WindowCalls window;
        window([&] { check ? start_content_check(*state, 0.0) : start_part_join(*state, 0.0); });
        EXPECT_FALSE(started()) << c.what << ": began before the choices were judged";
        EXPECT_TRUE(waiting()) << c.what;
        ASSERT_TRUE(wait_until([&] { return gate->count(&Gate::reached) == 1; }, wait_limit, "the look to stall"))
            << c.what;
        window(turn);
        EXPECT_FALSE(started()) << c.what << ": a turn while the look is held changes nothing";

        gate->let_through();
        EXPECT_TRUE(ends_on_a_later_turn(window, [&] { turn(); return started(); }, "the task to start"))
            << c.what;
        EXPECT_FALSE(waiting()) << c.what;
        EXPECT_EQ(state->evaluation.evaluated, state->choices) << c.what;
        std::cout << c.what << ": longest call on the window's thread "
                  << std::chrono::duration_cast<std::chrono::microseconds>(window.longest).count() << " us\n";
        if (check)
            cancel_content_check(*state);
        else
            cancel_joining(*state);
        EXPECT_TRUE(wait_until([&] { poll_content_check(*state); poll_part_join(*state); return !started(); },
                               wait_limit, "the task's stop"))
            << c.what;
    }
}

} // namespace
