#include "platform/dialog_helpers.hpp"

// The common dialogs run on our own threads: nothing outlives the process.
void end_dialog_helpers() {}
