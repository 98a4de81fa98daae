#include "setup/choices/file_drop.hpp"

#include "platform/utf8_path.hpp"
#include "setup/game_files/file_names.hpp"
#include "setup/game_files/packages.hpp"

PickerKind picker_of_drop(const std::string& path, bool* incomplete)
{
    if (incomplete != nullptr) *incomplete = false;
    if (is_folder_at(path)) return PickerKind::AllFilesFolderPicker;
    if (is_package_name(file_name_of(path))) {
        PackageFacts facts;
        const PackageKind kind = identify_package(path, &facts).kind;
        if (incomplete != nullptr) *incomplete = package_incomplete(facts);
        switch (kind) {
        case PackageKind::BaseGame: return PickerKind::BaseGamePicker;
        case PackageKind::UpdatePackage: return PickerKind::UpdatePicker;
        case PackageKind::DlcPackage: return PickerKind::DlcFolderPicker;
        default: return PickerKind::NoPicker;
        }
    }
    return is_prod_keys(path) ? PickerKind::KeysPicker : PickerKind::NoPicker;
}
