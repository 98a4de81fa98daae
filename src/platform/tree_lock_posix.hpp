#pragma once
// The lock's descriptor, for the process layer that hands it to a tree.

#include <string>

struct TreeLock {
    int fd = -1; // an open file description with the lock; every copy of it holds the lock
    std::string path;
};
