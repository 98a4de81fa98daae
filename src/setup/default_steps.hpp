#pragma once
// The six steps of the port's build, as setup shows them before the script's start event names its own (and as the
// stand-in build script sends them, in English).

#include "progress/texts.hpp"

struct DefaultStep {
    const char* id;
    TextId label;
};

inline constexpr DefaultStep default_build_steps[] = {
    {"check", TextId::step_check},         {"tools", TextId::step_tools},     {"update", TextId::step_update},
    {"translate", TextId::step_translate}, {"compile", TextId::step_compile}, {"finish", TextId::step_finish},
};
