#pragma once
// Watching a process that this program did not start (the build monitor's --pid).

#include <cstdint>
#include <optional>

// True while a process with this id exists. A process that exists but may not be inspected counts as running;
// any other failure counts as gone.
bool process_is_running(int32_t pid);

// The process has ended but its parent has not collected it yet (a zombie): it still answers a kill(0), yet it
// runs no more. Only POSIX systems have such processes; elsewhere false.
bool process_is_zombie(int32_t pid);

// This process's id, as other programs see it.
int32_t current_process_id();

// When a process started, in the system's own steps (clock ticks after boot on POSIX, 100 ns on Windows); with its id
// it tells a process from a later one that was given the same id. Nullopt when it is gone or may not be asked.
std::optional<uint64_t> process_start_time(int32_t pid);
