#pragma once
// The six steps of the port's build, as setup shows them before the script's start event names its own (and as the
// stand-in build script sends them). Plain text only, so that tools can share the table.

struct DefaultStep {
    const char* id;
    const char* label;
};

inline constexpr DefaultStep default_build_steps[] = {
    {"check", "Checking your files"},     {"tools", "Getting the build tools"},
    {"update", "Unpacking update 1.5.0"}, {"translate", "Translating the game's code to C"},
    {"compile", "Compiling the game"},    {"finish", "Finishing the game folder"},
};
