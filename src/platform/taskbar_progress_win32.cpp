/*
 * Shows a progress mark and value on a window's taskbar button through the shell's COM object.
 * Opening initializes COM for the thread, then fills the record only once the object is ready; a
 * failure on the way leaves it empty. With an empty record, showing reports success and closing
 * does nothing. A filled record must be closed, which gives back both the object and the COM
 * initialization.
 */
#include "platform/taskbar_progress.hpp"

#include <windows.h>
#include <shobjidl.h>

#include "platform/com.hpp"

namespace {

// The cast is valid because open_taskbar_progress stores exactly an ITaskbarList3 pointer in the
// record.
ITaskbarList3* taskbar_of(const TaskbarProgress& progress)
{
    return static_cast<ITaskbarList3*>(progress.taskbar);
}

TBPFLAG flag_of(TaskbarMark mark)
{
    switch (mark) {
    case TaskbarMark::Indeterminate: return TBPF_INDETERMINATE;
    case TaskbarMark::Normal: return TBPF_NORMAL;
    case TaskbarMark::Error: return TBPF_ERROR;
    case TaskbarMark::NoProgress: break;
    }
    return TBPF_NOPROGRESS;
}

// permille must not be negative: the unsigned cast would turn -1 into a huge value.
bool set_value(const TaskbarProgress& progress, int32_t permille)
{
    return SUCCEEDED(taskbar_of(progress)->SetProgressValue(static_cast<HWND>(progress.window),
                                                            static_cast<ULONGLONG>(permille),
                                                            taskbar_permille_total));
}

bool set_state(const TaskbarProgress& progress, TaskbarMark mark)
{
    return SUCCEEDED(taskbar_of(progress)->SetProgressState(static_cast<HWND>(progress.window), flag_of(mark)));
}

} // namespace

TaskbarProgress open_taskbar_progress(void* native_window)
{
    TaskbarProgress progress;
    if (native_window == nullptr) return progress;
    com_initialize_thread();
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar))) ||
        taskbar == nullptr) {
        com_uninitialize_thread();
        return progress;
    }
    // The shell requires HrInit to succeed before other methods of the object are called.
    if (FAILED(taskbar->HrInit())) {
        taskbar->Release();
        com_uninitialize_thread();
        return progress;
    }
    progress.taskbar = taskbar;
    progress.window = native_window;
    return progress;
}

bool taskbar_available(const TaskbarProgress& progress)
{
    return progress.taskbar != nullptr;
}

bool show_taskbar_progress(TaskbarProgress& progress, TaskbarMark mark, double fraction)
{
    if (taskbar_of(progress) == nullptr) return true;
    return track_taskbar_progress(progress, mark, fraction, set_value, set_state);
}

void close_taskbar_progress(TaskbarProgress& progress)
{
    ITaskbarList3* taskbar = taskbar_of(progress);
    if (taskbar == nullptr) return;
    if (progress.shown != TaskbarMark::NoProgress)
        taskbar->SetProgressState(static_cast<HWND>(progress.window), TBPF_NOPROGRESS);
    // The object goes before COM does: an interface must not be released after its thread has left
    // COM.
    taskbar->Release();
    com_uninitialize_thread();
    progress = {};
}
