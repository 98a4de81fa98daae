#include "platform/taskbar_progress.hpp"

// No taskbar button API here: the record is always unavailable.

TaskbarProgress open_taskbar_progress(void*)
{
    return {};
}

bool taskbar_available(const TaskbarProgress& progress)
{
    return progress.taskbar != nullptr;
}

bool show_taskbar_progress(TaskbarProgress&, TaskbarMark, double)
{
    return true;
}

void close_taskbar_progress(TaskbarProgress& progress)
{
    progress = {};
}
