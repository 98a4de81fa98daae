#include "setup/startup.hpp"

#include "platform/com.hpp"
#include "platform/known_folders.hpp"
#include "platform/path_limit.hpp"
#include "platform/program_info.hpp"
#include "platform/utf8_path.hpp"
#include "text/texts.hpp"
#include "setup/build_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/game_files/file_access.hpp"

SetupLaunch setup_launch_from_system(SetupWishes wishes)
{
    return {program_folder(),
            known_folder_path(KnownFolder::LocalAppData),
            std::move(wishes.files_folder),
            wishes.autobuild,
            ask_build_start,
            std::move(wishes.onedrive_variable)};
}

bool init_setup(SetupState& state, SetupWishes wishes, std::string& message)
{
    com_initialize_thread();
    return init_setup_with(state, setup_launch_from_system(std::move(wishes)), message);
}

bool init_setup_with(SetupState& state, const SetupLaunch& launch, std::string& message)
{
    const std::string setup_folder = find_setup_folder(launch.program_folder);
    if (setup_folder.empty()) {
        message = tr_format(TextId::script_missing, {build_script_name});
        return false;
    }
    state.places = setup_places_in(setup_folder, launch.local_app_data);
    state.place_system = place_system_of_this_machine(launch.onedrive_variable);
    state.checks.records = read_check_records(state.places.check_record_path);
    reset_follower(state.follower, state.places.events_path, make_setup_model());

    state.choices = choices_from_ini(read_ini(state.places.settings_path));
    for (const ChoiceSpec& spec : choice_specs) {
        if (path_fits_system(state.choices.*spec.field)) continue;
        (state.choices.*spec.field).clear(); // nothing on this system has that name; drawing it would cost every frame
        state.notice = {tr(TextId::path_too_long), NoticeKind::Problem};
    }
    mark_unevaluated(state.evaluation);

    // What is left waits for the start-up search, which runs while the window already draws.
    state.startup_rest = {true, launch.autobuild, launch.start_build};
    std::vector<std::string> folders;
    const std::string game_files = setup_path(state.places, game_files_folder_name);
    if (state.choices.base.empty() && is_folder_at(game_files)) folders.push_back(game_files);
    if (launch.files_folder && !launch.files_folder->empty()) folders.push_back(*launch.files_folder);
    if (folders.empty())
        continue_startup(state);
    else
        start_folder_search(state, std::move(folders));
    return true;
}

void continue_startup(SetupState& state)
{
    StartupRest& rest = state.startup_rest;
    if (!rest.waiting) return;
    rest.waiting = false;
    if (state.view.screen == SetupScreen::Files && !state.pickers.browser.open &&
        game_is_built(state.places, state.choices))
        state.view.screen = SetupScreen::Ready;
    if (!rest.autobuild || !rest.start_build || state.view.screen == SetupScreen::Building) return;
    rest.build_waits = true;
    // Before the window turns, the choices are judged at once (the place's notes too, which the build start looks
    // at); once it turns, the build waits for their look on later turns.
    if (!rest.turns_begun) judge_choices(state);
    follow_startup_build(state, 0.0);
}

void follow_startup_build(SetupState& state, double now)
{
    StartupRest& rest = state.startup_rest;
    if (!rest.build_waits) return;
    take_choice_look(state);
    if (look_running(state.looks.run)) return;
    if (state.evaluation.evaluated != state.choices) { // not judged yet: also when the screen is not the files screen
        begin_choice_look(state, DiskLook::Skip, now);
        return;
    }
    rest.build_waits = false;
    if (choices_ready(state.evaluation) && state.view.screen != SetupScreen::Building) rest.start_build(state);
}

void finish_startup_search(SetupState& state)
{
    finish_folder_search(state);
    continue_startup(state);
}

bool game_is_built(const SetupPlaces& places, const FileChoices& choices)
{
    if (!is_regular_file_at(places.game_exe)) return false; // a folder of that name is no game
    const IniMap record = read_ini(places.built_record_path);
    const auto built = record.find(built_key);
    return built != record.end() && built->second == build_signature(places.release, choices);
}
