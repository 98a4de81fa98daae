#pragma once
// Processes and the environment as tests see them.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace fixtures {

// Sets (or with nullopt removes) a variable of this process, which children inherit.
void set_environment(const char* name, const std::optional<std::string>& value);

// Alive and not a zombie (an ended process whose parent has not looked yet counts as gone).
bool process_alive(int64_t pid);
[[nodiscard]] testing::AssertionResult gone_within(int64_t pid, int ms);

// The path of a program built beside the tests (given with forward slashes), as this system wants it.
std::string native_program_path(std::string path);

#ifndef _WIN32
// Runs check in a child process: true when it returned true within the time. A check that blocks (an open that
// waits for ever) cannot hang the test run.
[[nodiscard]] bool passes_within(const std::function<bool()>& check, int seconds);

// The parent of a process, from /proc; 0 when it is gone or cannot be read (never a pid to signal).
int64_t parent_of(int64_t pid);
#endif

} // namespace fixtures
