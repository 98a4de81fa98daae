// cft-fake-build: stands in for PowerShell running the build script. It keeps the script's side of the contract with
// the setup (the command line, CFT_EVENTS, the events file, the printed output and the exit code) and plays either
// a scenario file or a built-in run that looks like a real build. See README.md.

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_main.h> // on Windows, SDL's entry point hands main the arguments in UTF-8

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "player.hpp"
#include "platform.hpp"
#include "scenario.hpp"

namespace {

// Prints the message and hands back exit code 2, so that main can end with return fail(...). An
// error event in a scenario gives 1 instead, which keeps the two apart.
int fail(const std::string& message)
{
    std::fprintf(stderr, "cft-fake-build: %s\n", message.c_str());
    std::fflush(stderr);
    return 2;
}

// An unset variable and an empty one look the same to the callers. The null check matters because
// a std::string must not be built from a null pointer.
std::string env_text(const char* name)
{
    const char* value = SDL_getenv(name);
    return value ? value : "";
}

// A positive finite number from the environment; fallback when unset or empty.
bool env_positive(const char* name, double fallback, double& out, std::string& error)
{
    std::string text = env_text(name);
    out = fallback;
    if (text.empty()) return true;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole text must be a number: for "2x" strtod stops at the x, so *end is not the
    // terminator. strtod also accepts "inf" and "nan", which the finite test turns away. On
    // failure out keeps the fallback.
    if (*end != '\0' || !std::isfinite(value) || value <= 0) {
        error = std::string(name) + "='" + text + "' is not a positive number";
        return false;
    }
    out = value;
    return true;
}

// Lets a test see exactly what the setup passed, one argument per line. A test may be reading the file just then: on
// Windows its open shares no writing, so the open is tried again for a while.
bool write_arguments(const std::string& path, const std::vector<std::string>& args)
{
    constexpr Uint64 open_tries_ms = 30000;
    const Uint64 given_up_at = SDL_GetTicks() + open_tries_ms;
    SDL_IOStream* file = nullptr;
    while ((file = SDL_IOFromFile(path.c_str(), "wb")) == nullptr && SDL_GetTicks() < given_up_at) SDL_Delay(5);
    if (!file) return false;
    bool ok = true;
    for (const std::string& arg : args) {
        ok = ok && SDL_WriteIO(file, arg.data(), arg.size()) == arg.size() && SDL_WriteIO(file, "\n", 1) == 1;
    }
    return SDL_CloseIO(file) && ok;
}

// The current folder with a separator at its end, ready for a name to be appended: "/work" becomes
// "/work/", and "/" stays as it is. If the folder cannot be read the result is empty, and paths
// built from it are relative.
std::string working_folder(char separator)
{
    char* folder = SDL_GetCurrentDirectory();
    std::string text = folder ? folder : "";
    SDL_free(folder);
    if (!text.empty() && text.back() != '/' && text.back() != '\\') text += separator;
    return text;
}

} // namespace

// Settles the command line and the environment first, then gets the commands from a scenario file
// or the built-in run, and plays them last. Problems found during this setup return 2 before any
// command is played.
int main(int argc, char* argv[])
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    // Written before parsing, so the arguments can be inspected even when the parser rejects them.
    if (std::string out = env_text("CFT_FAKE_ARGS_OUT"); !out.empty() && !write_arguments(out, args)) {
        return fail("cannot write the arguments to CFT_FAKE_ARGS_OUT=" + out);
    }

    CommandLine command_line;
    std::string error;
    if (!parse_command_line(args, command_line, error)) {
        std::fprintf(stderr, "cft-fake-build: %s\n%s", error.c_str(), usage_text());
        std::fflush(stderr);
        return 2;
    }
    if (command_line.help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    // Sleeping copies branch off before the environment is checked, because they play no scenario
    // and need no events file.
    if (command_line.sleeper) return run_sleeper(own_executable_path(), command_line.spawn_sleeper);

    PlayContext context;
    context.events_path = env_text("CFT_EVENTS");
    if (context.events_path.empty()) return fail("CFT_EVENTS is not set: it must name the events file");
    if (!env_positive("CFT_FAKE_SPEED", 1.0, context.speed, error)) return fail(error);
    if (!env_text("CFT_FAKE_RATE").empty() && !env_positive("CFT_FAKE_RATE", 0.0, context.rate, error)) {
        return fail(error);
    }
    context.self_path = own_executable_path();
    context.monitor_path = env_text("CFT_MONITOR");
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    context.game_path = env_text("CFT_FAKE_GAME");
    // With a working folder of "/work/" this gives "/work/Jogar no PC/cft.exe".
    context.default_game = working_folder(separator) + "Jogar no PC" + separator + "cft.exe";

    std::vector<Command> commands;
    // The option wins over the environment variable. If the chosen path is empty, the built-in run
    // is played.
    std::string scenario_path = command_line.scenario.value_or(env_text("CFT_FAKE_SCENARIO"));
    if (!scenario_path.empty()) {
        std::size_t size = 0;
        char* text = static_cast<char*>(SDL_LoadFile(scenario_path.c_str(), &size));
        if (!text) return fail("cannot read the scenario " + scenario_path + ": " + SDL_GetError());
        Scenario scenario = parse_scenario(std::string_view(text, size));
        SDL_free(text);
        if (!scenario.error.empty()) return fail(scenario_path + ": " + scenario.error);
        commands = std::move(scenario.commands);
    } else {
        DefaultRunInfo info;
        info.separator = separator;
        info.working_folder = working_folder(info.separator);
        info.base_nsp = command_line.base_nsp.value_or("");
        info.update_nsp = command_line.update_nsp.value_or("");
        info.keys = command_line.keys.value_or("");
        info.dlc_dir = command_line.dlc_dir;
        if (std::string units = env_text("CFT_FAKE_UNITS"); !units.empty()) {
            char* end = nullptr;
            long long count = std::strtoll(units.c_str(), &end, 10);
            // Refuses trailing text as well as small counts: "3k" stops at the k, and "0" is below
            // 1. An unset variable leaves compile_units at its own default.
            if (*end != '\0' || count < 1) return fail("CFT_FAKE_UNITS='" + units + "' is not a count of 1 or more");
            info.compile_units = count;
        }
        commands = default_scenario(info);
    }

    // Checked for the whole list in advance, so a scenario with a monitor line late in it fails at
    // once and not after half its events have been written.
    for (const Command& command : commands) {
        if (command.kind == CommandKind::Monitor && context.monitor_path.empty()) {
            return fail("line " + std::to_string(command.line) + ": monitor needs CFT_MONITOR to name the program");
        }
    }
    return play_scenario(commands, context);
}
