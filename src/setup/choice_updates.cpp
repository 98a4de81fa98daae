#include "setup/choice_updates.hpp"

#include <map>
#include <utility>

#include "platform/known_folders.hpp"
#include "platform/path_limit.hpp"
#include "platform/utf8_path.hpp"
#include "text/texts.hpp"
#include "setup/known_checks.hpp"
#include "setup/choices/discovery.hpp"
#include "setup/choices/file_drop.hpp"
#include "setup/game_files/split_parts.hpp"
#include "setup/setup_state.hpp"

void save_choices_of(SetupState& state)
{
    std::string reason;
    if (!save_choices(state.places.settings_path, state.choices, &reason))
        state.notice = {tr_format(TextId::choices_not_saved, {reason}), NoticeKind::Problem};
}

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

void apply_search_result(SetupState& state, FileChoices found, const std::string& other_form_path)
{
    // What the search passed over for its form, so that a folder holding only a cartridge image says why.
    if (!other_form_path.empty()) {
        PackageFacts facts;
        const PackageVerdict verdict = identify_package(other_form_path, &facts);
        if (other_form(facts))
            state.notice = {tr_format(TextId::dump_named,
                                      {file_name_of(other_form_path), other_form_text(verdict, facts)}),
                            NoticeKind::Problem};
    }
    for (const ChoiceSpec& spec : choice_specs) {
        if (const char* refusal = path_refusal(found.*spec.field)) { // a found name the settings cannot hold
            found.*spec.field = state.choices.*spec.field;
            state.notice = {refusal, NoticeKind::Problem};
        }
    }
    state.choices = std::move(found);
    save_choices_of(state);
}

} // namespace

bool take_folder_search(SetupState& state)
{
    std::optional<FileChoices> found = take_search_result(state.search, state.choices);
    if (found) apply_search_result(state, std::move(*found), state.search.other_form);
    return found.has_value();
}

void finish_folder_search(SetupState& state)
{
    if (std::optional<FileChoices> found = wait_for_search(state.search, state.choices))
        apply_search_result(state, std::move(*found), state.search.other_form);
}

namespace {

// A pick, or a drop that stands for one, sets its choice (a DLC package dropped sets its folder) or starts the search.
// False when it set nothing.
bool apply_pick(SetupState& state, PickerKind kind, const std::string& path, bool dropped)
{
    if (kind == PickerKind::AllFilesFolderPicker) {
        start_folder_search(state, {path}); // its result is saved when it is applied
        return true;
    }
    const ChoiceSpec* choice = choice_of(kind);
    if (choice == nullptr) return false;
    const bool dlc_package = dropped && kind == PickerKind::DlcFolderPicker;
    state.choices.*choice->field = dlc_package ? parent_folder(path) : path;
    return true;
}

} // namespace

bool take_picker_result(SetupState& state)
{
    const std::optional<PickedPath> picked = take_picked_path(state.pickers.mailbox);
    if (!picked) return false;
    if (const char* refusal = path_refusal(picked->path)) {
        state.notice = {refusal, NoticeKind::Problem};
        return false;
    }
    // Part 00 of a split package stands for the package: the dialogs offer files only.
    const std::string split = picked->kind == PickerKind::AllFilesFolderPicker ? std::string()
                                                                               : split_package_of_part(picked->path);
    const std::string& path = split.empty() ? picked->path : split;
    if (apply_pick(state, picked->kind, path, false) && picked->kind != PickerKind::AllFilesFolderPicker) save_choices_of(state);
    return true;
}

bool apply_drops(SetupState& state, const std::vector<std::string>& paths)
{
    std::string refused;
    std::string named; // a dump refused for its form, with what to do instead
    const char* refusal = nullptr;
    bool placed = false;
    std::map<PickerKind, PackageRank> placed_ranks; // a worse package never replaces a better one dropped with it
    for (const std::string& path : paths) {
        if (const char* why = path_refusal(path)) {
            refusal = why;
            continue;
        }
        const DropPick pick = pick_of_drop(path);
        if (const auto best = placed_ranks.find(pick.picker); best != placed_ranks.end() && pick.rank < best->second)
            continue;
        if (!apply_pick(state, pick.picker, pick.path, true)) {
            if (!pick.other_form.empty() && named.empty())
                named = tr_format(TextId::dump_named, {file_name_of(pick.path), pick.other_form});
            else if (pick.other_form.empty())
                refused = file_name_of(path);
            continue;
        }
        placed_ranks[pick.picker] = pick.rank;
        placed = true;
    }
    if (!named.empty())
        state.notice = {named, NoticeKind::Problem};
    else if (!refused.empty())
        state.notice = {tr_format(TextId::drop_refused, {refused}), NoticeKind::Problem};
    else if (refusal != nullptr)
        state.notice = {refusal, NoticeKind::Problem};
    else
        state.notice = {};
    if (placed) save_choices_of(state);
    return placed;
}

namespace {

void apply_judgement(SetupState& state)
{
    drop_stale_check(state);
    refresh_known_check(state);
}

} // namespace

void check_where_setup_runs(SetupState& state)
{
    state.place = check_place(state.places, state.evaluation.base.facts.file_size,
                              state.evaluation.update.facts.file_size, state.place_system);
}

void judge_choices(SetupState& state, DiskLook look)
{
    if (!evaluate_choices(state.evaluation, state.choices, look)) return;
    check_where_setup_runs(state);
    apply_judgement(state);
}

DiskLook disk_look_due(SetupState& state, double now, bool focus_gained)
{
    if (!focus_gained && now - state.files_looked_at < chosen_files_look_seconds) return DiskLook::Skip;
    state.files_looked_at = now;
    return DiskLook::Look;
}

bool take_choice_look(SetupState& state)
{
    std::optional<LookResult> result = take_look(state.looks.run);
    if (!result || result->choices != state.choices) return false; // of choices since changed: the next look follows
    state.evaluation = std::move(result->evaluation);
    if (result->place) state.place = *result->place;
    if (result->judged) apply_judgement(state);
    return true;
}

bool choice_look_answered(SetupState& state)
{
    take_choice_look(state);
    return !look_running(state.looks.run);
}

bool begin_choice_look(SetupState& state, DiskLook look, double now, bool place_always)
{
    return begin_look(state.looks.run,
                      {state.choices, state.evaluation, look, state.places, state.place_system, place_always}, now);
}

void follow_chosen_files(SetupState& state, double now, bool focus_gained)
{
    ChoiceLooks& looks = state.looks;
    take_choice_look(state);
    looks.focus_look = looks.focus_look || focus_gained;
    // One at a time: a look that hangs is waited out, turn after turn. A build start's look comes first.
    if (look_running(looks.run) || looks.build_waits_for != 0) return;
    const DiskLook look = disk_look_due(state, now, looks.focus_look);
    looks.focus_look = false;
    if (look == DiskLook::Skip && state.evaluation.evaluated == state.choices) return;
    begin_choice_look(state, look, now);
}

FileRows shown_rows(const SetupState& state, double now)
{
    FileRows rows = file_rows(state.choices, state.evaluation);
    const ChoiceLook& look = state.looks.run;
    const int32_t slow = slow_look_choice(look, now);
    const bool slow_look = look_running(look) && now - look.began_at > look_moment_seconds;
    for (std::size_t index = 0; index < std::size(choice_specs); ++index) {
        FileRowStatus& row = rows.*choice_specs[index].row;
        if (static_cast<int32_t>(index) != slow && !(row.pending && slow_look)) continue;
        row.text = tr(TextId::verdict_checking);
        row.good = false;
        row.warning = false;
        row.pending = true;
    }
    return rows;
}
