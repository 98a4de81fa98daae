#include "setup/build_flow.hpp"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_timer.h>

#include <filesystem>
#include <system_error>

#include "platform/file_writer.hpp"
#include "platform/utf8_path.hpp"
#include "text/texts.hpp"
#include "setup/game_files/file_access.hpp"
#include "setup/check_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/default_steps.hpp"
#include "setup/setup_state.hpp"

namespace {

// The files a run writes must be plain files where they are (or nothing yet), and their folder a folder: opening a
// FIFO or a device there would block the window for good. Nothing the user put there is removed; the notice names it.
std::string path_in_the_way(const SetupPlaces& places)
{
    const auto shown = [&](const std::string& path) { return native_separators(setup_relative(places, path)); };
    const std::string& build_folder = places.build_folder;
    if (anything_at(build_folder) && !is_folder_at(build_folder))
        return tr_format(TextId::in_the_way_not_folder, {shown(build_folder)});
    for (const std::string* path :
         {&places.events_path, &places.log_path, &places.built_record_path, &places.build_lock_path})
        if (anything_at(*path) && !is_regular_file_at(*path))
            return tr_format(TextId::in_the_way_not_file, {shown(*path)});
    return {};
}

void make_build_folder(const SetupPlaces& places)
{
    std::error_code error;
    // One level: a setup folder that is gone is not made again.
    if (!places.build_folder.empty()) std::filesystem::create_directory(path_from_utf8(places.build_folder), error);
}

// A new plain file the script appends to by name: a link planted there since the check is replaced, not followed.
void empty_events_file(const std::string& events_path)
{
    close_file_writer(open_file_writer(events_path));
}

// The run as its end left it: Ready after a done event and exit code 0, Stopped with a reason otherwise.
void judge_build(SetupState& state)
{
    ProgressModel& model = state.follower.model;
    const BuildRun& run = state.run;
    if (model.state == BuildState::Done && run.exit_code == 0 && !run.lost && !run.stopping) {
        write_ini(state.places.built_record_path, {{built_key, build_signature(state.places.release, state.choices)}});
        state.view.screen = SetupScreen::Ready;
    } else {
        state.view.screen = SetupScreen::Stopped;
        const std::string last_line = last_meaningful_output(run);
        const bool script_failed = model.state == BuildState::Failed;
        model.state = BuildState::Failed;
        if (run.stopping) {
            // Events the script wrote while it was being ended (a start event resets the model) never undo the reason.
            model.error_text = tr(TextId::cancelled);
        } else if (run.lost && !script_failed) {
            model.error_text = tr(TextId::keeper_lost); // its last output line says nothing of why it ended
        } else if (!script_failed && model.error_text.empty()) {
            model.error_text = last_line;
        }
        // Without a word from the script, its exit code is all there is to report.
        if (model.error_text.empty() && run.exit_code != 0 && last_line.empty())
            model.error_text = silent_exit_text(run.exit_code);
    }
    state.view.focus_primary = true;
}

} // namespace

void start_build(SetupState& state)
{
    // The files once more, as they are now: one may have been cut short or replaced since the screen last looked.
    if (evaluate_choices(state.evaluation, state.choices, DiskLook::Look)) refresh_known_check(state);
    check_where_setup_runs(state);
    start_build_looked(state);
}

void ask_build_start(SetupState& state)
{
    ChoiceLooks& looks = state.looks;
    if (looks.build_waits_for != 0) return; // asked already
    state.notice = {};
    // The files once more, as they are now: one may have been cut short or replaced since the screen last looked. A
    // look that runs began before the ask: the one after it counts.
    looks.build_waits_for = looks.run.begun + 1;
    begin_choice_look(state, DiskLook::Look, static_cast<double>(SDL_GetTicks()) / 1000.0, true);
}

bool build_start_waiting(const SetupState& state)
{
    return state.looks.build_waits_for != 0;
}

void poll_build_start(SetupState& state, double now)
{
    ChoiceLooks& looks = state.looks;
    if (looks.build_waits_for == 0) return;
    take_choice_look(state);
    if (look_running(looks.run)) return;
    if (looks.run.taken < looks.build_waits_for || state.evaluation.evaluated != state.choices) {
        // The look that ended began before the ask, or was of choices since changed.
        begin_choice_look(state, DiskLook::Look, now, true);
        looks.build_waits_for = looks.run.begun;
        return;
    }
    looks.build_waits_for = 0;
    start_build_looked(state);
}

void start_build_looked(SetupState& state)
{
    close_build_handles(state.run);
    state.notice = {};
    const SetupPlaces& places = state.places;
    if (state.place.setup_folder_gone) {
        state.notice = {tr(TextId::note_setup_gone), NoticeKind::Problem};
        return;
    }
    if (state.place.cannot_write) { // the build could not even write its log
        state.notice = {tr(TextId::note_unwritable), NoticeKind::Problem};
        return;
    }
    if (!choices_ready(state.evaluation)) {
        state.view.screen = SetupScreen::Files; // where its row says what it is now
        state.notice = {tr(TextId::files_changed_at_start), NoticeKind::Problem};
        return;
    }
    if (const std::string in_the_way = path_in_the_way(places); !in_the_way.empty()) {
        state.notice = {tr_format(TextId::build_cannot_start, {in_the_way}), NoticeKind::Problem};
        return;
    }
    make_build_folder(places);
    // A process of an earlier build that dropped the lock (its keeper killed) would share the events and the log.
    if (const std::vector<TreeHolder> earlier = earlier_build_processes(state.run); !earlier.empty()) {
        state.notice = {tr_format(TextId::build_still_running_by, {tree_holders_text(earlier)}), NoticeKind::Problem};
        state.run.holders = state.run.earlier;
        state.run.holders_notice = state.notice.text;
        state.run.holders_offered = true;
        return;
    }
    // Taken before anything of the build folder changes: a build that still runs keeps its events and log.
    TreeLock* lock = nullptr;
    if (std::string held = take_build_lock(places.build_lock_path, &lock); !held.empty()) {
        state.notice = {std::move(held), NoticeKind::Problem};
        if (state.notice.text == tr(TextId::build_still_running)) { // held, not unusable: name what holds it
            look_for_build_holders(state.run, places.build_lock_path, places.events_path);
            state.run.holders_notice = state.notice.text;
            state.run.holders_offered = false;
        }
        return;
    }
    empty_events_file(places.events_path);
    reset_follower(state.follower, places.events_path, make_setup_model());
    SDL_RemovePath(places.built_record_path.c_str());

    const std::string problem =
        start_build_process(state.run, {setup_path(places, build_script_name), places.setup_folder, places.events_path,
                                        places.log_path, places.build_lock_path, lock, state.choices});
    if (!problem.empty()) {
        state.notice = {problem, NoticeKind::Problem};
        return;
    }
    state.view.screen = SetupScreen::Building;
    state.view.focus_primary = true;
}

bool poll_build_at(SetupState& state, double now)
{
    if (!follow_build(state.follower, now)) return false;
    see_build_end(state.run, now);
    if (state.view.screen != SetupScreen::Building || !settle_build(state.run, now)) return false;
    follow_to_end(state.follower); // the script's last events, however many
    judge_build(state);
    return take_build_end(state.follower);
}

void poll_build(SetupState& state, SDL_Window* window, double now)
{
    if (poll_build_at(state, now)) flash_for_build_end(window);
}

void cancel_build(SetupState& state)
{
    kill_build(state.run); // the end is seen on later turns; the screen says it is stopping meanwhile
    // Events written before the kill but not read yet (a start event resets the model) must not undo the reason.
    follow_to_end(state.follower);
    state.follower.model.error_text = tr(TextId::cancelled);
}

void follow_build_holders(SetupState& state, double now)
{
    BuildRun& run = state.run;
    constexpr double earlier_look_interval = 3.0;
    if (!is_building(state) && run.process == nullptr &&
        (!run.earlier || (earlier_build_looked(run) && now - run.earlier_at >= earlier_look_interval)))
        look_for_earlier_build(run, state.places.events_path, now);
    if (!run.holders || state.notice.text != run.holders_notice) return;
    bool offer = false;
    std::string text = build_holders_text(run, &offer);
    if (text.empty() || text == state.notice.text) return;
    state.notice = {text, offer ? NoticeKind::Problem : NoticeKind::Good};
    run.holders_notice = std::move(text);
    run.holders_offered = offer;
}

bool build_holders_offered(const SetupState& state)
{
    return state.run.holders_offered && state.notice.text == state.run.holders_notice;
}

void end_earlier_build(SetupState& state)
{
    if (!build_holders_offered(state)) return;
    end_build_holders(state.run, state.places.build_lock_path, state.places.events_path);
    state.run.holders_offered = false; // until the look after the end comes back
    state.run.earlier = state.run.holders; // it also looks for what carries the mark
}

std::string silent_exit_text(uint32_t exit_code)
{
    return tr_format(TextId::exit_code_silent, {std::to_string(exit_code)});
}

bool is_building(const SetupState& state)
{
    return state.view.screen == SetupScreen::Building;
}
