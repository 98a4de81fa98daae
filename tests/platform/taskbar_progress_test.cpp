// The taskbar button's progress: under Windows (Wine) the interface's calls succeed for every mark and the record
// follows what was shown; without a window (and on every other system) the record is unavailable and nothing happens.
#include "platform/taskbar_progress.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <future>
#include <optional>
#include <thread>

#include "wait_until.hpp"
#endif

namespace {

TEST(TaskbarProgress, WithoutAWindowNothingHappens)
{
    TaskbarProgress progress = open_taskbar_progress(nullptr);
    EXPECT_FALSE(taskbar_available(progress));
    EXPECT_TRUE(show_taskbar_progress(progress, TaskbarMark::Normal, 0.5));
    EXPECT_EQ(progress.shown, TaskbarMark::NoProgress) << "nothing was shown";
    close_taskbar_progress(progress);
    EXPECT_FALSE(taskbar_available(progress));
}

// What the tracking asks of the system, frame after frame: only changes, the value before the state, and after a
// refused call everything again.
struct Calls {
    static inline std::vector<std::string> made;
    static inline bool refuse = false;
    static bool value(const TaskbarProgress&, int32_t permille)
    {
        made.push_back("value " + std::to_string(permille));
        return !refuse;
    }
    static bool state(const TaskbarProgress&, TaskbarMark mark)
    {
        made.push_back("state " + std::to_string(static_cast<int>(mark)));
        return !refuse;
    }
};

TEST(TaskbarProgress, OnlyChangesAreCalledAndARefusalIsTriedAgain)
{
    const struct {
        TaskbarMark mark;
        double fraction;
        bool refuse;
        std::vector<std::string> calls;
    } frames[] = {
        {TaskbarMark::Indeterminate, -1.0, false, {"state 1"}},
        {TaskbarMark::Indeterminate, -1.0, false, {}},
        {TaskbarMark::Normal, 0.25, false, {"value 250", "state 2"}},
        {TaskbarMark::Normal, 0.2504, false, {}}, // the same thousandth
        {TaskbarMark::Normal, 0.5, true, {"value 500"}},
        {TaskbarMark::Normal, 0.5, false, {"value 500"}},
        {TaskbarMark::Error, 0.5, false, {"value 500", "state 3"}}, // the state changes: the value is set again
        {TaskbarMark::Error, std::numeric_limits<double>::quiet_NaN(), false, {"value 1000"}},
        {TaskbarMark::Normal, 7.0, false, {"value 0", "state 2"}},
        {TaskbarMark::NoProgress, -1.0, false, {"state 0"}},
    };
    TaskbarProgress progress;
    for (const auto& f : frames) {
        Calls::made.clear();
        Calls::refuse = f.refuse;
        EXPECT_EQ(track_taskbar_progress(progress, f.mark, f.fraction, Calls::value, Calls::state), !f.refuse);
        EXPECT_EQ(Calls::made, f.calls) << static_cast<int>(f.mark) << " at " << f.fraction;
    }
}

#ifdef _WIN32
// A message-only window (what can be made without a display), made and kept by a thread of its own until the test
// ends. Under Wine a thread keeps the desktop it first looked up; when the prefix's desktop process was just ending
// (the tests beside this one had left it), every window that thread asks for fails, without an error code. A new
// thread looks the desktop up again, and the next desktop is made for it.
struct OwnedWindow {
    HWND window = nullptr;
    DWORD error = 0;
    std::promise<HWND> made; // set by the owner: a member, so that it outlives the owner's use of it
    std::thread owner;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    bool make()
    {
        std::future<HWND> result = made.get_future();
        owner = std::thread([this] {
            HWND created = CreateWindowExW(0, L"STATIC", L"taskbar test", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           GetModuleHandleW(nullptr), nullptr);
            error = GetLastError();
            made.set_value(created);
            if (created == nullptr) return;
            WaitForSingleObject(done, INFINITE);
            DestroyWindow(created);
        });
        window = result.get();
        if (window == nullptr) owner.join();
        return window != nullptr;
    }
    ~OwnedWindow()
    {
        SetEvent(done);
        if (owner.joinable()) owner.join();
        CloseHandle(done);
    }
};

TEST(TaskbarProgress, EveryMarkReachesTheTaskbar)
{
    std::optional<OwnedWindow> owned;
    DWORD error = 0;
    ASSERT_TRUE(fixtures::wait_until(
        [&] {
            owned.emplace();
            const bool made = owned->make();
            error = owned->error;
            return made;
        },
        fixtures::wait_limit, "a message-only window", std::chrono::milliseconds(100)))
        << "last error " << error;
    const HWND window = owned->window;
    TaskbarProgress progress = open_taskbar_progress(window);
    ASSERT_TRUE(taskbar_available(progress)) << "no ITaskbarList3";
    const struct {
        TaskbarMark mark;
        double fraction;
        int32_t permille;
    } steps[] = {
        {TaskbarMark::Indeterminate, -1.0, -1},
        {TaskbarMark::Normal, 0.25, 250},
        {TaskbarMark::Normal, 0.2504, 250}, // the same thousandth: no call
        {TaskbarMark::Normal, 0.75, 750},
        {TaskbarMark::Error, 0.75, 750},
        {TaskbarMark::Error, std::numeric_limits<double>::quiet_NaN(), 1000},
        {TaskbarMark::NoProgress, -1.0, 1000},
        {TaskbarMark::Normal, 2.0, 0},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(show_taskbar_progress(progress, step.mark, step.fraction)) << static_cast<int>(step.mark);
        EXPECT_EQ(progress.shown, step.mark);
        EXPECT_EQ(progress.shown_permille, step.permille) << step.fraction;
    }
    close_taskbar_progress(progress);
    EXPECT_FALSE(taskbar_available(progress));
    EXPECT_TRUE(show_taskbar_progress(progress, TaskbarMark::Normal, 0.5)) << "after closing, nothing happens";
}
#endif

} // namespace
