#pragma once
// Looking at other processes through /proc (Linux): which are ours, what they hold open, what their environment
// carries. Each call reads files: keep them off the window's thread.

#include <sys/types.h>

#include <string>
#include <vector>

// A file as the kernel tells it apart.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
};

// The processes of our user, without us and init, as /proc lists them now.
std::vector<pid_t> own_processes();

// Whether process pid holds one of files open.
bool process_holds_any(pid_t pid, const std::vector<FileId>& files);

// Whether the environment of process pid holds entry ("NAME=value") exactly.
bool process_carries(pid_t pid, const std::string& entry);
