#pragma once
// The six steps of the port's build, as setup shows them before the script's start event names its own (and as the
// stand-in build script sends them, in English). Header-only, so that whatever follows a setup build (tests,
// benchmarks, fuzzers, the stand-in) can have them without the rest of setup.

#include "progress/events.hpp"
#include "text/texts.hpp"

struct DefaultStep {
    const char* id;
    TextId label;
};

inline constexpr DefaultStep default_build_steps[] = {
    {"check", TextId::step_check},         {"tools", TextId::step_tools},     {"update", TextId::step_update},
    {"translate", TextId::step_translate}, {"compile", TextId::step_compile}, {"finish", TextId::step_finish},
};

// Setup's progress model before a run's start event: the default steps, none current.
inline ProgressModel make_setup_model()
{
    ProgressModel model;
    for (const DefaultStep& step : default_build_steps) model.steps.push_back({step.id, tr(step.label)});
    return model;
}
