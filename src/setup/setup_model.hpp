#pragma once
// Setup's progress model before a run's start event: the default steps, none current. Header-only, so that whatever
// follows a setup build (tests, benchmarks, fuzzers) can make one without the rest of setup.

#include "progress/events.hpp"
#include "setup/default_steps.hpp"

inline ProgressModel make_setup_model()
{
    ProgressModel model;
    for (const DefaultStep& step : default_build_steps) model.steps.push_back({step.id, tr(step.label)});
    return model;
}
