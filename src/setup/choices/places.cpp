#include "setup/choices/places.hpp"

#include <filesystem>

#include "platform/utf8_path.hpp"
#include "setup/game_files/file_access.hpp"

namespace {

constexpr int folders_searched = 4;
constexpr const char* settings_folder_name = "CFT-Recomp";
constexpr const char* settings_file_name = "setup.ini";
constexpr const char* check_record_file_name = "checked-files.txt";
constexpr const char* release_file_name = "RELEASE";
constexpr const char* build_folder_name = "build"; // everything of the build beside the game: events, log, lock
constexpr const char* events_file_name = "build-events.jsonl";
constexpr const char* log_file_name = "setup-build.log";
constexpr const char* built_record_file_name = "setup-built.ini";
constexpr const char* build_lock_file_name = "build.lock";
constexpr const char* game_folder_name = "Jogar no PC";
constexpr const char* game_exe_name = "cft.exe";

} // namespace

std::string find_setup_folder(const std::string& start)
{
    std::string folder = folder_named(start);
    for (int i = 0; i < folders_searched && !folder.empty(); ++i) {
        if (anything_at(join_path(folder, build_script_name))) return folder;
        std::string parent = parent_folder(folder);
        if (parent == folder) break; // the root is its own parent
        folder = std::move(parent);
    }
    return {};
}

SetupPlaces setup_places_in(const std::string& setup_folder, const std::string& local_app_data)
{
    SetupPlaces places;
    places.setup_folder = setup_folder;
    places.release = release_of_setup_folder(setup_folder);
    places.settings_path = join_path(join_path(local_app_data, settings_folder_name), settings_file_name);
    places.check_record_path = join_path(join_path(local_app_data, settings_folder_name), check_record_file_name);
    places.build_folder = join_path(setup_folder, build_folder_name);
    places.events_path = join_path(places.build_folder, events_file_name);
    places.log_path = join_path(places.build_folder, log_file_name);
    places.built_record_path = join_path(places.build_folder, built_record_file_name);
    places.build_lock_path = join_path(places.build_folder, build_lock_file_name);
    places.game_folder = join_path(setup_folder, game_folder_name);
    places.game_exe = join_path(places.game_folder, game_exe_name);
    return places;
}

std::string log_path_in_setup_folder()
{
    return std::string(build_folder_name) + "/" + log_file_name;
}

std::string setup_path(const SetupPlaces& places, const std::string& relative)
{
    return join_path(places.setup_folder, relative);
}

std::string setup_relative(const SetupPlaces& places, const std::string& path)
{
    const std::filesystem::path relative =
        path_from_utf8(path).lexically_relative(path_from_utf8(places.setup_folder));
    if (relative.empty() || *relative.begin() == "..") return path;
    return utf8_from_path(relative);
}

std::string release_of_setup_folder(const std::string& setup_folder)
{
    return read_release_tag(join_path(setup_folder, release_file_name));
}
