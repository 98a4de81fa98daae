#pragma once
// A lock file that marks a running process tree, so that no second tree of the same kind starts beside it: the one
// started earlier by a setup that is gone, or by a second setup on the same folder. The tree holds it for as long as
// any process of it lives (POSIX: every process of the tree inherits it, whatever becomes of us; Windows: we hold it
// with the job, which ends the tree when we end).

#include <cstdint>
#include <string>

struct TreeLock;

enum class TreeLockTake : int32_t {
    Taken,    // ours, to hand to the tree
    Held,     // a process of another tree holds it
    Unusable, // the path is not a plain file we can lock (a folder, a FIFO, a link, no rights): error says why
};

// Takes the lock at path, creating the file when missing. Null unless Taken.
TreeLock* take_tree_lock(const std::string& path, TreeLockTake* outcome, uint32_t* error = nullptr);

// Our own hold; a tree that was handed the lock keeps holding it.
void release_tree_lock(TreeLock* lock);

// True while any process holds the lock at path (nothing there: false). Never blocks.
bool tree_lock_held(const std::string& path);
