/*
 * Finds a picker's row in picker_specs and decides from what it takes which file names to offer.
 */
#include "setup/pickers/picker_kinds.hpp"

#include "setup/game_files/file_names.hpp"

namespace {

// Stands in for kinds without a row; taking Folders, it offers no files.
constexpr PickerSpec no_picker{PickerKind::NoPicker, PickerTakes::Folders, TextId::pick_nothing_title,
                               TextId::pick_nothing_title};

} // namespace

const PickerSpec& picker_spec(PickerKind kind)
{
    for (const PickerSpec& spec : picker_specs)
        if (spec.kind == kind) return spec;
    return no_picker;
}

bool picker_offers_file(PickerKind kind, std::string_view name)
{
    switch (picker_spec(kind).takes) {
    case PickerTakes::Packages:
        return is_package_name(name);
    case PickerTakes::KeysFiles:
        return is_keys_file_name(name);
    case PickerTakes::Folders:
        break;
    }
    return false;
}
