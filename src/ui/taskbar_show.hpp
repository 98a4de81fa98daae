#pragma once
// What the taskbar button shows for a build: both modes derive it from the same model.

#include "platform/taskbar_progress.hpp"
#include "progress/events.hpp"

struct TaskbarShow {
    TaskbarMark mark = TaskbarMark::NoProgress;
    double fraction = -1.0;
};

// A running build: its fraction, or the indeterminate bar before it reports one.
inline TaskbarShow running_taskbar_show(double fraction)
{
    return {fraction < 0.0 ? TaskbarMark::Indeterminate : TaskbarMark::Normal, fraction};
}

// Running as above, stopped or vanished in red at the last fraction, done as the plain button.
inline TaskbarShow taskbar_show_of(const ProgressModel& model)
{
    switch (model.state) {
    case BuildState::Running: return running_taskbar_show(model.step.fraction);
    case BuildState::Failed:
    case BuildState::Vanished: return {TaskbarMark::Error, model.step.fraction};
    case BuildState::Done: break;
    }
    return {};
}
