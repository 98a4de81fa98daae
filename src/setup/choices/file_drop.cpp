#include "setup/choices/file_drop.hpp"

#include "platform/utf8_path.hpp"
#include "setup/choices/choice_evaluation.hpp"
#include "setup/game_files/file_names.hpp"
#include "setup/game_files/packages.hpp"
#include "setup/game_files/split_parts.hpp"

namespace {

PickerKind picker_of_kind(PackageKind kind)
{
    switch (kind) {
    case PackageKind::BaseGame: return PickerKind::BaseGamePicker;
    case PackageKind::UpdatePackage: return PickerKind::UpdatePicker;
    case PackageKind::DlcPackage: return PickerKind::DlcFolderPicker;
    default: return PickerKind::NoPicker;
    }
}

} // namespace

DropPick pick_of_drop(const std::string& path)
{
    DropPick pick;
    pick.path = path;
    if (const std::string split = split_package_of_part(path); !split.empty()) pick.path = split;
    const std::string name = file_name_of(pick.path);
    const bool split = split_parts_of(pick.path).has_value();
    if (!split && is_folder_at(pick.path)) {
        pick.picker = PickerKind::AllFilesFolderPicker;
        return pick;
    }
    if (split || is_package_name(name) || is_other_dump_name(name)) {
        PackageFacts facts;
        const PackageVerdict verdict = identify_package(pick.path, &facts);
        if (other_form(facts) && facts.form != PackageForm::SplitPackage) {
            pick.other_form = other_form_text(verdict, facts);
            return pick;
        }
        if (!split && !is_package_name(name)) return pick; // only .nsp files count, as the dialogs offer them
        pick.rank = package_rank(facts);
        // A split DLC is no DLC the build can take; its folder would count nothing.
        if (!(split && verdict.kind == PackageKind::DlcPackage)) pick.picker = picker_of_kind(verdict.kind);
        return pick;
    }
    if (is_prod_keys(path)) pick.picker = PickerKind::KeysPicker;
    return pick;
}
