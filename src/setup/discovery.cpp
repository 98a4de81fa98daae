#include "setup/discovery.hpp"

#include <filesystem>

#include "platform/known_folders.hpp"
#include "platform/utf8_path.hpp"
#include "setup/packages.hpp"
#include "setup/setup_state.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* keys_file_name = "prod.keys";
constexpr const char* emulator_keys_folder = ".switch";

// Last seen of each kind, per release.
struct ReleaseFinds {
    std::string base;
    std::string update;
};

fs::path folder_itself(const std::string& folder)
{
    fs::path path = path_from_utf8(folder);
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path(); // "games/" names "games"
    return path;
}

std::string folder_of(const std::string& file)
{
    return file.empty() ? std::string() : utf8_from_path(path_from_utf8(file).parent_path());
}

} // namespace

FileChoices detect_files_in(const std::string& folder, FileChoices choices, const KeysPlaces& places)
{
    ReleaseFinds us;
    ReleaseFinds japanese;
    std::string dlc_folder;
    for (const std::string& path : list_packages(folder, false)) {
        const PackageVerdict verdict = identify_package(path);
        ReleaseFinds& finds = verdict.title_id == japanese_release.base_id ? japanese : us;
        if (verdict.kind == PackageKind::BaseGame) finds.base = path;
        if (verdict.kind == PackageKind::UpdatePackage) finds.update = path;
        if (verdict.kind == PackageKind::DlcPackage && dlc_folder.empty()) dlc_folder = folder_of(path);
    }

    const ReleaseFinds* chosen = !us.base.empty() ? &us : !japanese.base.empty() ? &japanese : nullptr;
    if (chosen != nullptr) {
        choices.base = chosen->base;
        if (!chosen->update.empty()) choices.update = chosen->update;
    } else if (!us.update.empty()) {
        choices.update = us.update; // a Japanese update alone is no reason to change anything
    }

    choices.dlc_dir = dlc_folder == folder_of(choices.base) ? std::string() : dlc_folder;

    const fs::path searched = folder_itself(folder);
    std::string candidates[] = {
        utf8_from_path(searched / keys_file_name),
        searched.has_parent_path() ? utf8_from_path(searched.parent_path() / keys_file_name) : std::string(),
        places.profile_folder.empty()
            ? std::string()
            : utf8_from_path(path_from_utf8(places.profile_folder) / emulator_keys_folder / keys_file_name),
        places.setup_folder.empty() ? std::string()
                                    : utf8_from_path(path_from_utf8(places.setup_folder) / keys_file_name),
    };
    for (std::string& candidate : candidates) {
        if (!candidate.empty() && is_prod_keys(candidate)) {
            choices.keys = std::move(candidate);
            break;
        }
    }
    return choices;
}

void detect_files(SetupState& state, const std::string& folder)
{
    state.choices =
        detect_files_in(folder, state.choices, {known_folder_path(KnownFolder::Profile), state.setup_folder});
    save_choices(state.settings_path, state.choices);
}
