#include "setup/file_drop.hpp"

#include <filesystem>
#include <system_error>

#include "platform/utf8_path.hpp"
#include "setup/discovery.hpp"
#include "setup/packages.hpp"
#include "setup/settings.hpp"
#include "setup/setup_state.hpp"

namespace fs = std::filesystem;

DropPlace place_of_drop(const std::string& path)
{
    const fs::path native = path_from_utf8(path);
    std::error_code error;
    if (fs::is_directory(native, error)) return DropPlace::Folder;
    if (is_package_name(utf8_from_path(native.filename()))) {
        switch (identify_package(path).kind) {
        case PackageKind::BaseGame: return DropPlace::BaseGame;
        case PackageKind::UpdatePackage: return DropPlace::Update;
        case PackageKind::DlcPackage: return DropPlace::DlcFolder;
        default: return DropPlace::Refused;
        }
    }
    return is_prod_keys(path) ? DropPlace::Keys : DropPlace::Refused;
}

bool apply_drops(SetupState& state, const std::vector<std::string>& paths)
{
    std::string refused;
    bool placed = false;
    for (const std::string& path : paths) {
        switch (place_of_drop(path)) {
        case DropPlace::Folder: detect_files(state, path); break; // saves by itself
        case DropPlace::BaseGame: state.choices.base = path; break;
        case DropPlace::Update: state.choices.update = path; break;
        case DropPlace::DlcFolder: state.choices.dlc_dir = utf8_from_path(path_from_utf8(path).parent_path()); break;
        case DropPlace::Keys: state.choices.keys = path; break;
        case DropPlace::Refused:
            refused = utf8_from_path(path_from_utf8(path).filename());
            continue;
        }
        placed = true;
    }
    if (placed) save_choices(state.settings_path, state.choices);
    state.message = refused.empty() ? std::string() : refused + " is not a game package or keys file.";
    return placed;
}
