#pragma once
// Running the build script under PowerShell.

struct SetupState;

// Starts a build of the current choices.
void start_build(SetupState& state);
