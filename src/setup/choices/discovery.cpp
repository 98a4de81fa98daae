#include "setup/choices/discovery.hpp"

#include "platform/utf8_path.hpp"
#include "setup/game_files/packages.hpp"

namespace {

constexpr const char* keys_file_name = "prod.keys";
constexpr const char* emulator_keys_folder = ".switch";

// Last seen of each kind, per release; a whole package outranks any incomplete one.
struct ReleaseFinds {
    std::string base;
    std::string update;
    std::string partial_base;
    std::string partial_update;

    std::string best_base() const { return base.empty() ? partial_base : base; }
    std::string best_update() const { return update.empty() ? partial_update : update; }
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
    for (const std::string& path : list_packages(folder, false)) {
        if (signals != nullptr) {
            if (signals->stop.load()) return choices;
            signals->packages_read.fetch_add(1);
        }
        PackageFacts facts;
        const PackageVerdict verdict = identify_package(path, &facts);
        const bool whole = !package_incomplete(facts);
        if (verdict.title_id != 0) game_package_found = true;
        ReleaseFinds& finds = verdict.title_id == japanese_release.base_id ? japanese : us;
        if (verdict.kind == PackageKind::BaseGame) (whole ? finds.base : finds.partial_base) = path;
        if (verdict.kind == PackageKind::UpdatePackage) (whole ? finds.update : finds.partial_update) = path;
        std::string& dlc_find = whole ? dlc_folder : partial_dlc_folder;
        if (verdict.kind == PackageKind::DlcPackage && dlc_find.empty()) dlc_find = parent_folder(path);
    }
    if (dlc_folder.empty()) dlc_folder = partial_dlc_folder;

    // A whole base game of either release outranks an incomplete one; then the US release comes first.
    const ReleaseFinds* chosen = !us.base.empty()                ? &us
                                 : !japanese.base.empty()        ? &japanese
                                 : !us.partial_base.empty()      ? &us
                                 : !japanese.partial_base.empty() ? &japanese
                                                                  : nullptr;
    if (chosen != nullptr) {
        choices.base = chosen->best_base();
        if (!chosen->best_update().empty()) choices.update = chosen->best_update();
    } else if (!us.best_update().empty()) {
        choices.update = us.best_update(); // a Japanese update alone is no reason to change anything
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
