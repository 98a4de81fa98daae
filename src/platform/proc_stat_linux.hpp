#pragma once
// One process's line in /proc/<pid>/stat (Linux), read without allocating, so a forked child of a threaded process
// may read it too (async-signal-safe). Fields are counted as proc(5) counts them; the name in parentheses may hold
// anything, so counting starts after its last ')'.

#include <sys/types.h>

// The state letter (field 3: 'R', 'S', 'Z', ...); 0 when the process is gone or its line cannot be read.
char proc_stat_state(pid_t pid);

// The parent (field 4) and the state letter of one reading; false when the process is gone.
bool proc_stat_parent_and_state(pid_t pid, pid_t& parent, char& state);

// A numeric field (4: the parent, 22: the start time in clock ticks after boot, ...); 0 when it cannot be read.
unsigned long proc_stat_field(pid_t pid, int wanted);
