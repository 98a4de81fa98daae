/*
 * Prepares folders and run descriptions for tests of setup mode, choosing between native and Wine
 * paths; it starts no process itself. make_setup_folder lays out the disk, setup_run turns the
 * result into a ProgramRun, and autobuild_run adapts that run. For a native build, the caller must
 * first pass root / "bin" to install_powershell, because setup_run only puts that folder on PATH.
 */
#include "setup_run.hpp"

#include <cstdlib>

#include "game_files.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

std::string seen_by_program(const fs::path& path)
{
    if (!runs_under_wine()) return utf8(path);
    // For example, /tmp/a.txt becomes Z:\tmp\a.txt.
    std::string text = "Z:" + utf8(path);
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

fs::path settings_file(const fs::path& data_home)
{
    if (!runs_under_wine()) return data_home / "CFT-Recomp" / "setup.ini";
    const char* prefix = std::getenv("CFT_WINE_PREFIX");
    if (prefix == nullptr) return {};
    // The first real user folder wins, in whatever order the iterator gives, so the prefix should
    // hold just one besides Public. A missing users folder throws.
    for (const fs::directory_entry& user : fs::directory_iterator(fs::path(prefix) / "drive_c" / "users")) {
        if (user.path().filename() == "Public" || !user.is_directory()) continue;
        return user.path() / "AppData" / "Local" / "CFT-Recomp" / "setup.ini";
    }
    return {};
}

fs::path install_powershell(const fs::path& bin_folder)
{
    const char* fake_build = std::getenv("CFT_FAKE_BUILD");
    if (fake_build == nullptr) return {};
    fs::path target = bin_folder / "pwsh";
    if (runs_under_wine()) {
        const char* prefix = std::getenv("CFT_WINE_PREFIX");
        if (prefix == nullptr) return {};
        target = fs::path(prefix) / "drive_c" / "windows" / "system32" / "WindowsPowerShell" / "v1.0" / "powershell.exe";
    }
    // copy_file does not create missing parent folders.
    fs::create_directories(target.parent_path());
    fs::copy_file(fake_build, target, fs::copy_options::overwrite_existing);
    return target;
}

SetupFolder make_setup_folder(const fs::path& root, bool game_files)
{
    SetupFolder folder{root, root / "CFT Recomp", {}};
    write_file(folder.setup / "gerar-cft.ps1", "# build script\n");
    folder.program = folder.setup / fs::path(program_under_test()).filename();
    // Without overwrite_existing this throws if the program is already there, so each root takes
    // one call.
    fs::copy_file(program_under_test(), folder.program);
    if (game_files) {
        const fs::path files = folder.setup / "Game Files";
        write_package(files / "base.nsp", us_base);
        write_package(files / "update.nsp", us_update);
        write_package(files / "DLC" / "dlc1.nsp", us_dlc);
        write_package(files / "DLC" / "dlc2.nsp", us_dlc + 1);
        write_keys(files / "prod.keys");
    }
    return folder;
}

ProgramRun setup_run(const SetupFolder& folder, const fs::path& shot)
{
    const char* path = std::getenv("PATH");
    ProgramRun run;
    run.program = folder.program.string();
    run.env = {{"CFT_BUILD_UI_SCREENSHOT", shot.string()},
               {"CFT_SETUP_FOLDER", std::nullopt},
               {"CFT_SETUP_AUTOBUILD", std::nullopt},
               {"CFT_FAKE_SCENARIO", std::nullopt},
               {"PATH", (folder.root / "bin").string() + ":" + (path ? path : "")},
               {"HOME", (folder.root / "home").string()},
               {"XDG_DATA_HOME", (folder.root / "data").string()},
               {"XDG_CONFIG_HOME", (folder.root / "config").string()}};
    run.working_folder = folder.root.string();
    run.timeout_seconds = 180;
    return run;
}

ProgramRun autobuild_run(const SetupFolder& folder, const fs::path& scenario)
{
    ProgramRun run = setup_run(folder, folder.root / "unused.bmp");
    // setup_run has already listed these three names, so the entries appended here must take
    // precedence over the earlier ones.
    run.env.emplace_back("CFT_BUILD_UI_SCREENSHOT", std::nullopt);
    run.env.emplace_back("CFT_SETUP_AUTOBUILD", "1");
    run.env.emplace_back("CFT_FAKE_SCENARIO", seen_by_program(scenario));
    return run;
}
