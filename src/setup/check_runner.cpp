#include "setup/check_runner.hpp"

#include "setup/setup_state.hpp"

std::vector<std::string> packages_to_check(const FileChoices& choices, const ChoiceEvaluation& evaluation)
{
    std::vector<std::string> packages;
    for (const std::string* path : {&choices.base, &choices.update})
        if (!path->empty()) packages.push_back(*path);
    if (evaluation.base_verdict.kind == PackageKind::BaseGame && !evaluation.dlc_folder.empty()) {
        for (const std::string& path : list_packages(evaluation.dlc_folder, true)) {
            const PackageVerdict verdict = classify_title_id(package_title_id(path));
            if (verdict.kind == PackageKind::DlcPackage && verdict.title_id == evaluation.base_verdict.title_id)
                packages.push_back(path);
        }
    }
    return packages;
}

void refresh_known_check(SetupState& state)
{
    state.checks.known =
        summary_from_records(state.checks.records, packages_to_check(state.choices, state.evaluation));
}

void start_content_check(SetupState& state, double now)
{
    evaluate_choices(state.evaluation, state.choices);
    const std::vector<std::string> packages = packages_to_check(state.choices, state.evaluation);
    if (packages.empty()) return;
    state.checks.known.reset();
    begin_files_check(state.checks.run, packages, state.checks.records, 0, now);
}

void cancel_content_check(SetupState& state)
{
    cancel_files_check(state.checks.run);
    refresh_known_check(state);
}

bool poll_content_check(SetupState& state)
{
    std::optional<FilesCheckSummary> summary = take_files_check(state.checks.run);
    if (!summary) return false;
    merge_check_records(state.checks.records, summary->files);
    write_check_records(state.places.check_record_path, state.checks.records); // a failure only costs a re-check
    state.checks.known = std::move(summary);
    return true;
}
