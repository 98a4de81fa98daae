#pragma once
// Waiting in tests, one way everywhere: poll a condition briefly until it holds, with a limit meant for a loaded
// two-core machine, and fail naming what was awaited. A wait never lets a test go on as if it had happened.
//   ASSERT_TRUE(wait_until([&] { return fs::exists(shot); }, wait_limit, "the monitor's screenshot"));

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>

namespace fixtures {

// Long enough for a Windows program to start under Wine beside a busy build; only a failing wait lasts that long.
inline constexpr std::chrono::seconds wait_limit{60};
inline constexpr int wait_limit_ms = static_cast<int>(std::chrono::milliseconds(wait_limit).count()); // for APIs in ms

// Polls condition (every poll) until it returns true or limit has passed.
template <typename Condition>
[[nodiscard]] testing::AssertionResult wait_until(Condition&& condition, std::chrono::milliseconds limit,
                                                  std::string_view what,
                                                  std::chrono::milliseconds poll = std::chrono::milliseconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return testing::AssertionFailure() << "waited " << limit.count() / 1000.0 << " s in vain for " << what;
        std::this_thread::sleep_for(poll);
    }
    return testing::AssertionSuccess();
}

} // namespace fixtures
