#include "setup/choices/discovery.hpp"

#include "platform/utf8_path.hpp"
#include "setup/choices/choice_evaluation.hpp"
#include "setup/game_files/packages.hpp"

namespace {

constexpr const char* keys_file_name = "prod.keys";
constexpr const char* emulator_keys_folder = ".switch";

// Best seen of each kind, per release (the last of equal rank).
struct ReleaseFinds {
    std::string base;
    std::string update;
    PackageRank base_rank = PackageRank::Incomplete;
    PackageRank update_rank = PackageRank::Incomplete;

    void offer(std::string& kept, PackageRank& kept_rank, const std::string& path, PackageRank rank)
    {
        if (!kept.empty() && rank < kept_rank) return;
        kept = path;
        kept_rank = rank;
    }
};

} // namespace

FileChoices detect_files_in(const std::string& folder, FileChoices choices, const KeysPlaces& places,
                            const SearchSignals* signals)
{
    if (!is_folder_at(folder)) return choices; // gone, a file, a FIFO: nothing was searched, nothing changes
    ReleaseFinds us;
    ReleaseFinds japanese;
    std::string dlc_folder;
    std::string partial_dlc_folder;
    bool game_package_found = false;
    for (const std::string& path : list_packages(folder, false, DumpNames::AnyForm)) {
        if (signals != nullptr) {
            if (signals->stop.load()) return choices;
            signals->packages_read.fetch_add(1);
        }
        PackageFacts facts;
        const PackageVerdict verdict = identify_package(path, &facts);
        if (other_form(facts) && facts.form != PackageForm::SplitPackage) {
            if (signals != nullptr && signals->other_form != nullptr && signals->other_form->empty())
                *signals->other_form = path;
            continue;
        }
        const PackageRank rank = package_rank(facts);
        if (verdict.title_id != 0) game_package_found = true;
        ReleaseFinds& finds = verdict.title_id == japanese_release.base_id ? japanese : us;
        if (verdict.kind == PackageKind::BaseGame) finds.offer(finds.base, finds.base_rank, path, rank);
        if (verdict.kind == PackageKind::UpdatePackage) finds.offer(finds.update, finds.update_rank, path, rank);
        if (verdict.kind == PackageKind::DlcPackage && facts.form == PackageForm::Package) { // DLC count as files
            std::string& dlc_find = rank == PackageRank::Whole ? dlc_folder : partial_dlc_folder;
            if (dlc_find.empty()) dlc_find = parent_folder(path);
        }
    }
    if (dlc_folder.empty()) dlc_folder = partial_dlc_folder;

    // The better base game of either release; on a tie the US release comes first.
    const ReleaseFinds* chosen = nullptr;
    if (!us.base.empty()) chosen = &us;
    if (!japanese.base.empty() && (chosen == nullptr || japanese.base_rank > us.base_rank)) chosen = &japanese;
    if (chosen != nullptr) {
        choices.base = chosen->base;
        if (!chosen->update.empty()) choices.update = chosen->update;
    } else if (!us.update.empty()) {
        choices.update = us.update; // a Japanese update alone is no reason to change anything
    }

    // A search that found packages of the game rewrites the DLC folder (empty: beside the base game, or none); one
    // that found none leaves the DLC folder chosen before.
    if (game_package_found) choices.dlc_dir = dlc_folder == parent_folder(choices.base) ? std::string() : dlc_folder;

    const std::string searched = folder_named(folder);
    const std::string above = parent_folder(searched);
    std::string candidates[] = {
        join_path(searched, keys_file_name),
        above.empty() ? std::string() : join_path(above, keys_file_name),
        places.profile_folder.empty() ? std::string()
                                      : join_path(join_path(places.profile_folder, emulator_keys_folder), keys_file_name),
        places.setup_folder.empty() ? std::string() : join_path(places.setup_folder, keys_file_name),
    };
    for (std::string& candidate : candidates) {
        if (!candidate.empty() && is_prod_keys(candidate)) {
            choices.keys = std::move(candidate);
            break;
        }
    }
    return choices;
}
