#include "setup/setup_init.hpp"

#include "platform/com.hpp"
#include "platform/environment.hpp"
#include "platform/known_folders.hpp"
#include "platform/utf8_path.hpp"
#include "setup/build_runner.hpp"
#include "setup/discovery.hpp"
#include "setup/file_access.hpp"
#include "setup/setup_folder.hpp"

namespace {

constexpr const char* settings_folder_name = "CFT-Recomp";
constexpr const char* settings_file_name = "setup.ini";
constexpr const char* release_file_name = "RELEASE";
constexpr const char* game_files_folder_name = "Game Files";
constexpr const char* events_relative = "build/build-events.jsonl";
constexpr const char* log_relative = "build/setup-build.log";
constexpr const char* built_record_relative = "build/setup-built.ini";
constexpr const char* game_folder_relative = "Jogar no PC";
constexpr const char* game_exe_relative = "Jogar no PC/cft.exe";

std::string settings_path_in(const std::string& local_app_data)
{
    return utf8_from_path(path_from_utf8(local_app_data) / settings_folder_name / settings_file_name);
}

} // namespace

SetupLaunch setup_launch_from_system()
{
    return {program_folder(), known_folder_path(KnownFolder::LocalAppData), environment_variable("CFT_SETUP_FOLDER"),
            environment_variable("CFT_SETUP_AUTOBUILD"), start_build};
}

bool init_setup(SetupState& state, std::string& message)
{
    com_initialize_thread();
    return init_setup_with(state, setup_launch_from_system(), message);
}

bool init_setup_with(SetupState& state, const SetupLaunch& launch, std::string& message)
{
    state.setup_folder = find_setup_folder(launch.program_folder);
    if (state.setup_folder.empty()) {
        message = script_missing_message;
        return false;
    }
    state.release = release_of_setup_folder(state.setup_folder);
    state.settings_path = settings_path_in(launch.local_app_data);
    state.events_path = setup_path(state, events_relative);
    state.log_path = setup_path(state, log_relative);
    state.built_record_path = setup_path(state, built_record_relative);
    state.game_folder = setup_path(state, game_folder_relative);
    state.game_exe = setup_path(state, game_exe_relative);
    state.reader = EventReader{state.events_path};

    state.choices = choices_from_ini(read_ini(state.settings_path));
    const std::string game_files = setup_path(state, game_files_folder_name);
    if (state.choices.base.empty() && anything_at(game_files)) detect_files(state, game_files);
    if (launch.files_folder && !launch.files_folder->empty()) detect_files(state, *launch.files_folder);

    mark_unevaluated(state.evaluation);
    if (game_is_built(state)) state.screen = SetupScreen::Ready;

    if (autobuild_requested(launch.autobuild)) {
        evaluate_choices(state.evaluation, state.choices);
        if (choices_ready(state.evaluation) && launch.start_build) launch.start_build(state);
    }
    return true;
}

std::string setup_path(const SetupState& state, const std::string& relative)
{
    return utf8_from_path((path_from_utf8(state.setup_folder) / path_from_utf8(relative)).make_preferred());
}

std::string release_of_setup_folder(const std::string& setup_folder)
{
    return read_release_tag(utf8_from_path((path_from_utf8(setup_folder) / release_file_name).make_preferred()));
}

bool autobuild_requested(const std::optional<std::string>& value)
{
    return value && !value->empty() && *value != "0";
}

bool game_is_built(const SetupState& state)
{
    if (!anything_at(state.game_exe)) return false;
    const IniMap record = read_ini(state.built_record_path);
    const auto built = record.find(built_key);
    return built != record.end() && built->second == build_signature(state.release, state.choices);
}
