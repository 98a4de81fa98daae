#pragma once
// The processes that keep a tree's lock held, named so that the user can be told what they are and offered to end
// them. Finding them may read every process of the machine: call find_tree_holders on a worker thread.

#include <cstdint>
#include <string>
#include <vector>

struct TreeHolder {
    int64_t pid = 0;
    std::string program;  // its name as the system shows it
    uint64_t started = 0; // when it started, in the system's own unit: a pid taken over since is never ended
};

// The processes of our user that hold the lock file at lock_path open, and (POSIX) those that carry mark
// ("NAME=value") in their environment. Windows names those the Restart Manager knows of; it may know none.
std::vector<TreeHolder> find_tree_holders(const std::string& lock_path, const std::string& mark);

// Ends the holder, if it is still the process that was found (never a later one with its pid); true when the end was
// asked for. Never waits for the end.
bool end_tree_holder(const TreeHolder& holder);

// "program (pid)" for each, joined by ", ".
std::string tree_holders_text(const std::vector<TreeHolder>& holders);
