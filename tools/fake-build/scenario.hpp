#pragma once
// Scenario files for cft-fake-build: one command per line, played in order (the format is described in README.md).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class CommandKind {
    Start,
    Step,
    Progress,
    Units,
    Print,
    PrintErr,
    PrintNoLf,
    Flood,
    FloodNoLf,
    Sleep,
    Done,
    Error,
    Raw,
    RawNoLf,
    Crash,
    Exit,
    Hang,
    SpawnChild,
    SpawnGrandchild,
    Monitor,
};

struct ScenarioStep {
    std::string id;
    std::string label;

    bool operator==(const ScenarioStep&) const = default;
};

// One scenario line. Optional members that stay empty are left out of the event they describe.
struct Command {
    CommandKind kind = CommandKind::Print;
    int line = 0; // 1-based line in the scenario file; 0 for built-in commands

    std::optional<std::string> id;                  // step, progress, units
    std::optional<std::string> text;                // print, eprint, print-nolf, error, raw, raw-nolf; progress "text"
    std::optional<std::string> log;                 // start "log"
    std::optional<std::vector<ScenarioStep>> steps; // start "steps"; empty optional: the six default steps
    std::optional<double> fraction;                 // progress
    std::optional<int64_t> done;                    // progress
    std::optional<int64_t> total;                   // progress; units (always set there)
    std::optional<double> eta;                      // progress
    std::optional<std::vector<std::string>> files;  // progress
    std::optional<std::string> play;                // done
    std::optional<std::string> folder;              // done
    int64_t per = 5;                                // units: names per event
    int64_t every_ms = 100;                         // units: pause between events, before scaling
    int64_t ms = 0;                                 // sleep
    int64_t bytes = 0;                              // flood
    int code = 0;                                   // exit, crash

    bool operator==(const Command&) const = default;
};

struct Scenario {
    std::vector<Command> commands;
    std::string error; // non-empty when the text could not be parsed: names the line and the problem
};

// Parses one line (without its line feed). Blank lines and comments give no command and no error.
// On failure returns false and sets error (without the line number, which the caller adds).
bool parse_scenario_line(std::string_view line, int line_number, std::optional<Command>& command, std::string& error);

// Parses a whole scenario file; stops at the first bad line.
Scenario parse_scenario(std::string_view text);

// The six steps a build goes through, with the labels the setup shows.
std::vector<ScenarioStep> default_steps();

// What the built-in scenario (no scenario file) needs to know about its run.
struct DefaultRunInfo {
    std::string working_folder; // ends with a path separator
    char separator = '/';
    std::string base_nsp;
    std::string update_nsp;
    std::string keys;
    std::optional<std::string> dlc_dir;
    int64_t compile_units = 600;
};

// A scenario that looks like a real build: all six steps, printed output, the compile step with counts, time left
// and unit names, and a done event naming "<working folder>Jogar no PC" and its cft.exe.
std::vector<Command> default_scenario(const DefaultRunInfo& info);

// The name of compile unit number index, e.g. "src/game/unit_0042.c".
std::string unit_name(int64_t index);

// What "flood <bytes>" prints: lines of 64 bytes ("flood <line number>" padded with dots, then a line feed), the last
// one cut at the byte count.
std::string flood_text(int64_t bytes);
