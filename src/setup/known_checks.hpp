#pragma once
// What is known of the chosen packages' contents from earlier checks, and which packages a check reads (the chosen
// base game and update, and the DLC of that release in the DLC folder): from the last judgement alone, no file read.

#include <string>
#include <vector>

#include "setup/choices/choice_evaluation.hpp"

struct SetupState;

// From what the last judgement of the choices found (the DLC folder's packages as listed then): no file is read.
std::vector<std::string> packages_to_check(const FileChoices& choices, const ChoiceEvaluation& evaluation);

// What is known of the chosen packages from earlier checks (each result holds while its file keeps the stamp the last
// judgement saw); after any change of the choices and at the end of each check. No file is read.
void refresh_known_check(SetupState& state);

// A running check of packages that are no longer the ones chosen is stopped: its results would answer for other files.
void drop_stale_check(SetupState& state);
