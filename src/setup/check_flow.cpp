#include "setup/check_flow.hpp"

#include <optional>

#include "setup/choice_updates.hpp"
#include "setup/known_checks.hpp"
#include "setup/setup_state.hpp"

void start_content_check(SetupState& state, double now)
{
    state.looks.check_waits = state.evaluation.evaluated != state.choices;
    if (state.looks.check_waits) {
        begin_choice_look(state, DiskLook::Skip, now); // one that runs already answers first: then another
        return;
    }
    const std::vector<std::string> packages = packages_to_check(state.choices, state.evaluation);
    if (packages.empty()) return;
    state.checks.known.reset();
    begin_files_check(state.checks.run, packages, 0, now);
}

bool check_start_waiting(const SetupState& state)
{
    return state.looks.check_waits;
}

void poll_check_start(SetupState& state, double now)
{
    if (state.looks.check_waits && choice_look_answered(state)) start_content_check(state, now);
}

void cancel_content_check(SetupState& state)
{
    cancel_files_check(state.checks.run);
    refresh_known_check(state);
}

namespace {

// A write that has ended brings in what other setups wrote meanwhile; results that came since go first again and are
// written next, when no write is in flight, with those that another setup's long write kept out.
void poll_record(SetupState& state)
{
    ContentChecks& checks = state.checks;
    if (std::optional<std::vector<CheckedFile>> merged = take_record_write(checks.write)) {
        checks.records = std::move(*merged);
        merge_check_records(checks.records, checks.unwritten);
        if (!checks.write.given_back.empty())
            checks.unwritten = merged_records(checks.unwritten, {&checks.write.given_back});
        checks.write.given_back.clear();
    }
    if (record_write_running(checks.write) || checks.unwritten.empty()) return;
    begin_record_write(checks.write, state.places.check_record_path, std::move(checks.unwritten), checks.records);
    checks.unwritten.clear();
}

// False when a write in flight was given up.
bool await_record(SetupState& state)
{
    if (!record_write_running(state.checks.write)) return true;
    std::optional<std::vector<CheckedFile>> merged = finish_record_write(state.checks.write, record_exit_wait_ms);
    if (!merged) return false;
    state.checks.records = std::move(*merged);
    merge_check_records(state.checks.records, state.checks.unwritten);
    return true;
}

} // namespace

bool poll_content_check(SetupState& state)
{
    std::optional<FilesCheckSummary> summary = take_files_check(state.checks.run);
    const bool ended = summary.has_value();
    if (ended) {
        // Both lists are bounded: this turn of the window stays short whatever the record held.
        merge_check_records(state.checks.records, summary->files);
        merge_check_records(state.checks.unwritten, summary->files);
        // What is shown is of the packages chosen now, each as it is now: a choice or a file that changed meanwhile
        // has no result yet.
        refresh_known_check(state);
    }
    poll_record(state);
    return ended;
}

void finish_content_checks(SetupState& state)
{
    poll_content_check(state); // a check that has just ended is recorded too
    leave_files_check(state.checks.run); // a worker still in a read is left to the process's end
    if (!await_record(state)) return; // given up: the record stays as it was
    poll_record(state);
    await_record(state);
}
