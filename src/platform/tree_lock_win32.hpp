#pragma once
// The lock's handle, for the process layer that keeps it with a tree's job.

#include <windows.h>

#include <string>

struct TreeLock {
    HANDLE file = INVALID_HANDLE_VALUE; // locked whole, exclusively, until closed
    std::string path;
};
