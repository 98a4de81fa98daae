#pragma once
// The build's progress on the window's taskbar button (Windows' ITaskbarList3): visible while the window is minimized
// or covered. Elsewhere, or where the interface is missing, it is unavailable and every call does nothing.

#include <cstdint>

enum class TaskbarMark : int32_t {
    NoProgress = 0,    // the plain button
    Indeterminate = 1, // a build runs, no fraction known yet
    Normal = 2,        // a build runs at fraction
    Error = 3,         // it stopped: red at the last fraction
};

inline constexpr int32_t taskbar_permille_total = 1000; // the value's scale

struct TaskbarProgress {
    void* taskbar = nullptr; // the ITaskbarList3; null when unavailable
    void* window = nullptr;  // the window's native handle
    TaskbarMark shown = TaskbarMark::NoProgress;
    int32_t shown_permille = -1; // the value last set, in thousandths; -1 before the first
};

// After the window is shown (the taskbar button must exist). native_window is the HWND on Windows; null gives an
// unavailable record.
TaskbarProgress open_taskbar_progress(void* native_window);
bool taskbar_available(const TaskbarProgress& progress);

// Shows the mark (fraction from 0 to 1 for Normal and Error; outside that range Error shows a full red bar). The
// system is called only when what it shows changes. False when a call failed; the next call tries again.
bool show_taskbar_progress(TaskbarProgress& progress, TaskbarMark mark, double fraction);

// The change tracking behind show_taskbar_progress, the same on every system: calls set_value (thousandths) and then
// set_state only where what the button shows changes, and records what was shown. A failed call forgets the shown
// value, so that the next call sets everything again. False when a call failed.
using TaskbarValueCall = bool (*)(const TaskbarProgress& progress, int32_t permille);
using TaskbarStateCall = bool (*)(const TaskbarProgress& progress, TaskbarMark mark);
bool track_taskbar_progress(TaskbarProgress& progress, TaskbarMark mark, double fraction, TaskbarValueCall set_value,
                            TaskbarStateCall set_state);

// Clears the button and releases the interface; the record becomes unavailable.
void close_taskbar_progress(TaskbarProgress& progress);
