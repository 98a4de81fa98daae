#include "setup/setup_init.hpp"

#include "platform/com.hpp"
#include "platform/known_folders.hpp"
#include "platform/path_limit.hpp"
#include "platform/program_info.hpp"
#include "platform/utf8_path.hpp"
#include "progress/texts.hpp"
#include "setup/build_runner.hpp"
#include "setup/choice_updates.hpp"
#include "setup/file_access.hpp"

SetupLaunch setup_launch_from_system(std::optional<std::string> files_folder, bool autobuild)
{
    return {program_folder(), known_folder_path(KnownFolder::LocalAppData), std::move(files_folder), autobuild,
            start_build};
}

bool init_setup(SetupState& state, std::optional<std::string> files_folder, bool autobuild, std::string& message)
{
    com_initialize_thread();
    return init_setup_with(state, setup_launch_from_system(std::move(files_folder), autobuild), message);
}

bool init_setup_with(SetupState& state, const SetupLaunch& launch, std::string& message)
{
    const std::string setup_folder = find_setup_folder(launch.program_folder);
    if (setup_folder.empty()) {
        message = tr_format(TextId::script_missing, {build_script_name});
        return false;
    }
    state.places = setup_places_in(setup_folder, launch.local_app_data);
    state.place_system = place_system_of_this_machine();
    state.checks.records = read_check_records(state.places.check_record_path);
    reset_follower(state.follower, state.places.events_path, make_setup_model());

    state.choices = choices_from_ini(read_ini(state.places.settings_path));
    for (std::string FileChoices::*choice : every_choice) {
        if (path_fits_system(state.choices.*choice)) continue;
        (state.choices.*choice).clear(); // nothing on this system has that name; drawing it would cost every frame
        state.notice = {tr(TextId::path_too_long), NoticeKind::Problem};
    }
    mark_unevaluated(state.evaluation);

    // What is left waits for the start-up search, which runs while the window already draws.
    auto rest = [autobuild = launch.autobuild, start = launch.start_build](SetupState& setup) {
        if (setup.screen == SetupScreen::Files && !setup.pickers.browser.open &&
            game_is_built(setup.places, setup.choices))
            setup.screen = SetupScreen::Ready;
        if (!autobuild || !start || setup.screen == SetupScreen::Building) return;
        evaluate_choices(setup.evaluation, setup.choices);
        if (choices_ready(setup.evaluation)) start(setup);
    };
    std::vector<std::string> folders;
    const std::string game_files = setup_path(state.places, game_files_folder_name);
    if (state.choices.base.empty() && is_folder_at(game_files)) folders.push_back(game_files);
    if (launch.files_folder && !launch.files_folder->empty()) folders.push_back(*launch.files_folder);
    if (folders.empty()) {
        rest(state);
    } else {
        state.after_search = std::move(rest);
        start_folder_search(state, std::move(folders));
    }
    return true;
}

bool game_is_built(const SetupPlaces& places, const FileChoices& choices)
{
    if (!anything_at(places.game_exe)) return false;
    const IniMap record = read_ini(places.built_record_path);
    const auto built = record.find(built_key);
    return built != record.end() && built->second == build_signature(places.release, choices);
}
