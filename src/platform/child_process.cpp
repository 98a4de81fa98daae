// What both systems share: the per-OS files only make the calls.
#include "platform/child_process.hpp"

#include <chrono>
#include <thread>

// A timeout of 0 makes this a look, not a wait.
std::optional<int> child_exit_code(ChildProcess* child)
{
    return wait_child(child, 0);
}

bool wait_child_tree_end(ChildProcess* child, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Asked before the clock, so a timeout of 0 still gets one look; a negative timeout never
        // reaches the deadline test.
        if (child_tree_ended(child)) return true;
        if (timeout_ms >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
