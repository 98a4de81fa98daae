#pragma once
// "Check the files" on the files screen: which packages it reads (the chosen base game and update, and the DLC of
// that release in the DLC folder), its start and cancel, and its end, whose results are recorded for the next run.

#include <string>
#include <vector>

#include "setup/choices/choice_evaluation.hpp"

struct SetupState;

// From what the last judgement of the choices found (the DLC folder's packages as listed then): no file is read.
std::vector<std::string> packages_to_check(const FileChoices& choices, const ChoiceEvaluation& evaluation);

// What is known of the chosen packages from earlier checks (each result holds while its file keeps the stamp the last
// judgement saw); after any change of the choices and at the end of each check. No file is read.
void refresh_known_check(SetupState& state);

// Checks the chosen packages as the last look judged them; choices not judged yet are looked at first, and the check
// starts on the turn that look answers (poll_check_start).
void start_content_check(SetupState& state, double now);
bool check_start_waiting(const SetupState& state);
void poll_check_start(SetupState& state, double now);
void cancel_content_check(SetupState& state);
// A running check of packages that are no longer the ones chosen is stopped: its results would answer for other files.
void drop_stale_check(SetupState& state);

// Every turn: a check that has ended becomes what is known, and its results are written to the record beside the
// window. True when one ended in this call.
bool poll_content_check(SetupState& state);

// At exit: a running check is cancelled; a check that has ended and a write in flight are written, each given up
// after record_exit_wait_ms (the record then stays whole, old or new).
void finish_content_checks(SetupState& state);
