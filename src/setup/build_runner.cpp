#include "setup/build_runner.hpp"

// Seam: the runner that starts PowerShell (and owns the process, job and output reader) is not part of the program
// yet. Until it is, a requested build leaves setup on the screen it shows.
void start_build(SetupState&) {}
