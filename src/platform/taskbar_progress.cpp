#include "platform/taskbar_progress.hpp"

#include <cmath>

namespace {

// -1 for the marks that show no value; a fraction out of range shows an error's bar full and a normal one empty.
int32_t permille_of(TaskbarMark mark, double fraction)
{
    if (mark != TaskbarMark::Normal && mark != TaskbarMark::Error) return -1;
    if (!(fraction >= 0.0 && fraction <= 1.0)) return mark == TaskbarMark::Error ? taskbar_permille_total : 0; // NaN too
    return static_cast<int32_t>(std::lround(fraction * taskbar_permille_total));
}

} // namespace

bool track_taskbar_progress(TaskbarProgress& progress, TaskbarMark mark, double fraction, TaskbarValueCall set_value,
                            TaskbarStateCall set_state)
{
    const int32_t permille = permille_of(mark, fraction);
    bool ok = true;
    // The value first: setting it turns an indeterminate or absent bar into a normal one, so the state follows.
    if (permille >= 0 && (permille != progress.shown_permille || mark != progress.shown)) {
        ok = set_value(progress, permille);
        if (ok) progress.shown_permille = permille;
    }
    if (ok && mark != progress.shown) {
        ok = set_state(progress, mark);
        if (ok) progress.shown = mark;
    }
    if (!ok) progress.shown_permille = -1; // try the whole again next time
    return ok;
}
