#include "setup/known_checks.hpp"

#include <optional>

#include "setup/setup_state.hpp"

namespace {

// The packages a check reads, each with its stamp as the last look saw it: nothing here touches the disk.
struct StampedPackage {
    std::string path;
    std::optional<FileStamp> stamp;
};

std::vector<StampedPackage> stamped_packages(const FileChoices& choices, const ChoiceEvaluation& evaluation)
{
    std::vector<StampedPackage> packages;
    // Only whole files: the other forms have no content table of their own to check (a split package is checked
    // once it is joined).
    for (const ChoiceSpec& spec : choice_specs) {
        const ChoiceJudgement& judged = evaluation.*spec.judgement;
        if (spec.judged == ChoiceJudged::Package && !(choices.*spec.field).empty() && !other_form(judged.facts))
            packages.push_back({choices.*spec.field, judged.stamp});
    }
    const PackageVerdict& base = evaluation.base.verdict;
    if (base.kind == PackageKind::BaseGame && evaluation.dlcs.dlc_ids_read) {
        for (const DlcEntry& entry : evaluation.dlcs.dlc_entries) {
            const PackageVerdict verdict = classify_title_id(entry.title_id);
            if (verdict.kind == PackageKind::DlcPackage && verdict.title_id == base.title_id)
                packages.push_back({entry.path, entry.stamp});
        }
    }
    return packages;
}

} // namespace

std::vector<std::string> packages_to_check(const FileChoices& choices, const ChoiceEvaluation& evaluation)
{
    std::vector<std::string> paths;
    for (StampedPackage& package : stamped_packages(choices, evaluation)) paths.push_back(std::move(package.path));
    return paths;
}

void refresh_known_check(SetupState& state)
{
    std::vector<std::optional<FileStamp>> stamps;
    for (StampedPackage& package : stamped_packages(state.choices, state.evaluation))
        stamps.push_back(std::move(package.stamp));
    state.checks.known = summary_from_stamps(state.checks.records, stamps);
}

void drop_stale_check(SetupState& state)
{
    FilesCheck& run = state.checks.run;
    if (files_check_running(run) && run.packages != packages_to_check(state.choices, state.evaluation))
        cancel_files_check(run);
}
