#include "setup/join_flow.hpp"

#include "platform/utf8_path.hpp"
#include "setup/choice_updates.hpp"
#include "setup/game_files/split_parts.hpp"
#include "setup/setup_state.hpp"
#include "text/texts.hpp"

std::optional<JoinTarget> package_to_join(const FileChoices& choices, const ChoiceEvaluation& evaluation,
                                          const FileRows& rows)
{
    for (const ChoiceSpec& spec : choice_specs) {
        if (spec.judged != ChoiceJudged::Package) continue;
        const FileRowStatus& row = rows.*spec.row;
        // Only a split package of the kind its row wants, all of it there (the row says so in amber).
        if (row.warning && !row.good && split_joinable((evaluation.*spec.judgement).facts))
            return JoinTarget{spec.picker, choices.*spec.field};
    }
    return std::nullopt;
}

bool joining(const SetupState& state)
{
    return part_join_running(state.joins.run);
}

Notice join_notice(const JoinResult& result)
{
    switch (result.outcome) {
    case JoinOutcome::Joined: return {tr_format(TextId::joined_into, {file_name_of(result.path)}), NoticeKind::Good};
    case JoinOutcome::Stopped: return {tr(TextId::join_stopped), NoticeKind::Info};
    case JoinOutcome::NoSpace: {
        const SizePair sizes = size_texts(result.bytes_free, result.bytes_needed);
        return {tr_format(TextId::join_no_space, {sizes.first, result.drive, sizes.second}), NoticeKind::Problem};
    }
    case JoinOutcome::PartChanged: return {tr(TextId::join_part_changed), NoticeKind::Problem};
    case JoinOutcome::ReadFailed: {
        // The system's words, or what stands where the part should be when it was no file to read.
        const char* fault = path_fault_text(result.part_fault);
        const std::string why = !result.reason.empty() ? result.reason : fault != nullptr ? fault : "";
        return {tr_format(TextId::join_read_failed, {file_name_of(result.part), why}), NoticeKind::Problem};
    }
    case JoinOutcome::WriteFailed:
        if (result.disk_full) return {tr(TextId::join_disk_full), NoticeKind::Problem};
        return {tr_format(TextId::join_write_failed, {result.reason}), NoticeKind::Problem};
    }
    return {};
}

namespace {

// A join's end: a whole file becomes the choice it was for, unless the user chose another meanwhile; saved at once.
void apply_join(SetupState& state, const JoinResult& result)
{
    state.notice = join_notice(result);
    const ChoiceSpec* choice = choice_of(state.joins.picker);
    if (result.outcome != JoinOutcome::Joined || choice == nullptr) return;
    std::string& path = state.choices.*choice->field;
    if (path != state.joins.split_folder) return; // the joined file stays beside the parts, unchosen
    path = result.path;
    save_choices_of(state);
}

} // namespace

void start_part_join(SetupState& state, double now)
{
    if (joining(state)) return;
    state.looks.join_waits = state.evaluation.evaluated != state.choices;
    if (state.looks.join_waits) {
        begin_choice_look(state, DiskLook::Skip, now); // one that runs already answers first: then another
        return;
    }
    const std::optional<JoinTarget> target =
        package_to_join(state.choices, state.evaluation, file_rows(state.choices, state.evaluation));
    if (!target) return;
    const std::optional<SplitParts> parts = split_parts_of(target->split_folder);
    if (!parts) return;
    state.joins.picker = target->picker;
    state.joins.split_folder = target->split_folder;
    state.notice = {};
    const std::optional<JoinResult> ended = begin_part_join(state.joins.run, parts->paths, target->split_folder, now);
    if (ended) apply_join(state, *ended); // no parts at all
}

bool join_start_waiting(const SetupState& state)
{
    return state.looks.join_waits;
}

void poll_join_start(SetupState& state, double now)
{
    if (state.looks.join_waits && choice_look_answered(state)) start_part_join(state, now);
}

void cancel_joining(SetupState& state)
{
    cancel_part_join(state.joins.run);
    poll_part_join(state);
}

bool poll_part_join(SetupState& state)
{
    const std::optional<JoinResult> result = take_part_join(state.joins.run);
    if (!result) return false;
    apply_join(state, *result);
    return true;
}
