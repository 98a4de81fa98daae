#include "setup/file_drop.hpp"

#include "platform/utf8_path.hpp"
#include "setup/file_names.hpp"
#include "setup/packages.hpp"

DropPlace place_of_drop(const std::string& path, bool* incomplete)
{
    if (incomplete != nullptr) *incomplete = false;
    if (is_folder_at(path)) return DropPlace::Folder;
    if (is_package_name(file_name_of(path))) {
        PackageFacts facts;
        const PackageKind kind = identify_package(path, &facts).kind;
        if (incomplete != nullptr) *incomplete = package_incomplete(facts);
        switch (kind) {
        case PackageKind::BaseGame: return DropPlace::BaseGame;
        case PackageKind::UpdatePackage: return DropPlace::Update;
        case PackageKind::DlcPackage: return DropPlace::DlcFolder;
        default: return DropPlace::Refused;
        }
    }
    return is_prod_keys(path) ? DropPlace::Keys : DropPlace::Refused;
}
