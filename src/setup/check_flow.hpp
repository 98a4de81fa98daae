#pragma once
// "Check the files" on the files screen: its start (after a look at choices not judged yet) and cancel, and its end,
// whose results are recorded for the next run.

#include "setup/known_checks.hpp"

struct SetupState;

// Checks the chosen packages as the last look judged them; choices not judged yet are looked at first, and the check
// starts on the turn that look answers (poll_check_start).
void start_content_check(SetupState& state, double now);
bool check_start_waiting(const SetupState& state);
void poll_check_start(SetupState& state, double now);
void cancel_content_check(SetupState& state);

// Every turn: a check that has ended becomes what is known, and its results are written to the record beside the
// window. True when one ended in this call.
bool poll_content_check(SetupState& state);

// At exit: a running check is cancelled; a check that has ended and a write in flight are written, each given up
// after record_exit_wait_ms (the record then stays whole, old or new).
void finish_content_checks(SetupState& state);
