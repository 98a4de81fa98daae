#pragma once
// "Join the parts" on the files screen: which split package it joins (the first chosen one whose parts are all there),
// its start and cancel, and its end, whose whole file becomes the choice and is saved.

#include <optional>
#include <string>

#include "setup/background/part_join.hpp"
#include "setup/choices/choice_evaluation.hpp"
#include "ui/notice.hpp"

struct SetupState;

// The choice a join is for and the split package it joins.
struct JoinTarget {
    PickerKind picker = PickerKind::NoPicker;
    std::string split_folder;

    bool operator==(const JoinTarget&) const = default;
};

// The first chosen package (in the rows' order) that is a split package ready to be joined, by the rows of these
// choices; none when there is none.
std::optional<JoinTarget> package_to_join(const FileChoices& choices, const ChoiceEvaluation& evaluation,
                                          const FileRows& rows);

bool joining(const SetupState& state);
// Joins the split package chosen, as the last look judged the choices; choices not judged yet are looked at first,
// and the join starts on the turn that look answers (poll_join_start).
void start_part_join(SetupState& state, double now);
bool join_start_waiting(const SetupState& state);
void poll_join_start(SetupState& state, double now);
void cancel_joining(SetupState& state);

// Every turn: a join that has ended sets its choice (unless the user chose another file meanwhile) and says how it
// went in the notice. True when one ended in this call.
bool poll_part_join(SetupState& state);

// The notice for the end of a join.
Notice join_notice(const JoinResult& result);
