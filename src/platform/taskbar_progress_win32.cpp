#include "platform/taskbar_progress.hpp"

#include <windows.h>
#include <shobjidl.h>

#include <cmath>

#include "platform/com.hpp"

namespace {

constexpr ULONGLONG permille_total = 1000;

ITaskbarList3* taskbar_of(const TaskbarProgress& progress)
{
    return static_cast<ITaskbarList3*>(progress.taskbar);
}

int32_t permille_of(TaskbarMark mark, double fraction)
{
    if (mark != TaskbarMark::Normal && mark != TaskbarMark::Error) return -1;
    if (!(fraction >= 0.0 && fraction <= 1.0)) return mark == TaskbarMark::Error ? 1000 : 0; // NaN too
    return static_cast<int32_t>(std::lround(fraction * 1000.0));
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
    ITaskbarList3* taskbar = taskbar_of(progress);
    if (taskbar == nullptr) return true;
    const HWND window = static_cast<HWND>(progress.window);
    const int32_t permille = permille_of(mark, fraction);
    bool ok = true;
    // The value first: setting it turns an indeterminate or absent bar into a normal one, so the state follows.
    if (permille >= 0 && (permille != progress.shown_permille || mark != progress.shown)) {
        ok = SUCCEEDED(taskbar->SetProgressValue(window, static_cast<ULONGLONG>(permille), permille_total));
        if (ok) progress.shown_permille = permille;
    }
    if (ok && mark != progress.shown) {
        ok = SUCCEEDED(taskbar->SetProgressState(window, flag_of(mark)));
        if (ok) progress.shown = mark;
    }
    if (!ok) progress.shown_permille = -1; // try the whole again next time
    return ok;
}

void close_taskbar_progress(TaskbarProgress& progress)
{
    ITaskbarList3* taskbar = taskbar_of(progress);
    if (taskbar == nullptr) return;
    if (progress.shown != TaskbarMark::NoProgress)
        taskbar->SetProgressState(static_cast<HWND>(progress.window), TBPF_NOPROGRESS);
    taskbar->Release();
    com_uninitialize_thread();
    progress = {};
}
