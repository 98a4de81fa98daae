#include "setup/choice_updates.hpp"

#include <set>
#include <utility>

#include "platform/known_folders.hpp"
#include "platform/path_limit.hpp"
#include "platform/utf8_path.hpp"
#include "progress/texts.hpp"
#include "setup/discovery.hpp"
#include "setup/file_drop.hpp"
#include "setup/setup_state.hpp"

namespace {

// Saves the choices; a failure is said on the screen (it outranks any other notice of the same change).
void save(SetupState& state)
{
    std::string reason;
    if (!save_choices(state.places.settings_path, state.choices, &reason))
        state.notice = {tr_format(TextId::choices_not_saved, {reason}), NoticeKind::Problem};
}

} // namespace

const char* path_refusal(std::string_view path)
{
    if (!path_fits_system(path)) return tr(TextId::path_too_long);
    if (!storable_path(path)) return tr(TextId::path_line_break);
    return nullptr;
}

void start_folder_search(SetupState& state, std::vector<std::string> folders)
{
    begin_search(state.search, {std::move(folders), state.choices,
                                {known_folder_path(KnownFolder::Profile), state.places.setup_folder}});
}

namespace {

void apply_search_result(SetupState& state, FileChoices found)
{
    for (std::string FileChoices::*choice : every_choice) {
        if (const char* refusal = path_refusal(found.*choice)) { // a found name the settings cannot hold
            found.*choice = state.choices.*choice;
            state.notice = {refusal, NoticeKind::Problem};
        }
    }
    state.choices = std::move(found);
    save(state);
    if (state.after_search) std::exchange(state.after_search, nullptr)(state);
}

} // namespace

bool take_folder_search(SetupState& state)
{
    std::optional<FileChoices> found = take_search_result(state.search, state.choices);
    if (found) apply_search_result(state, std::move(*found));
    return found.has_value();
}

void finish_folder_search(SetupState& state)
{
    if (std::optional<FileChoices> found = wait_for_search(state.search, state.choices))
        apply_search_result(state, std::move(*found));
}

bool take_picker_result(SetupState& state)
{
    const std::optional<PickedPath> picked = take_picked_path(state.pickers.mailbox);
    if (!picked) return false;
    if (const char* refusal = path_refusal(picked->path)) {
        state.notice = {refusal, NoticeKind::Problem};
        return false;
    }
    const PickerSpec& spec = picker_spec(picked->kind);
    if (spec.choice == nullptr) {
        start_folder_search(state, {picked->path});
    } else {
        state.choices.*spec.choice = picked->path;
        save(state);
    }
    return true;
}

bool apply_drops(SetupState& state, const std::vector<std::string>& paths)
{
    std::string refused;
    const char* refusal = nullptr;
    bool placed = false;
    std::set<DropPlace> whole_placed; // an incomplete package never replaces a whole one dropped with it
    for (const std::string& path : paths) {
        if (const char* why = path_refusal(path)) {
            refusal = why;
            continue;
        }
        bool incomplete = false;
        const DropPlace place = place_of_drop(path, &incomplete);
        if (incomplete && whole_placed.contains(place)) continue;
        if (!incomplete) whole_placed.insert(place);
        switch (place) {
        case DropPlace::Folder:
            start_folder_search(state, {path});
            break; // its result is saved when it is applied
        case DropPlace::BaseGame:
            state.choices.base = path;
            break;
        case DropPlace::Update:
            state.choices.update = path;
            break;
        case DropPlace::DlcFolder:
            state.choices.dlc_dir = parent_folder(path);
            break;
        case DropPlace::Keys:
            state.choices.keys = path;
            break;
        case DropPlace::Refused:
            refused = file_name_of(path);
            continue;
        }
        placed = true;
    }
    if (!refused.empty())
        state.notice = {tr_format(TextId::drop_refused, {refused}), NoticeKind::Problem};
    else if (refusal != nullptr)
        state.notice = {refusal, NoticeKind::Problem};
    else
        state.notice = {};
    if (placed) save(state);
    return placed;
}
