#pragma once
// Playing a scenario: writing its events, printing its output, sleeping and starting processes.

#include <string>
#include <vector>

#include "scenario.hpp"

struct PlayContext {
    std::string events_path;
    double speed = 1.0;       // every pause is divided by it
    double rate = 0.0;        // events per second for "units"; 0: their own pause divided by speed
    std::string self_path;    // this program, for spawn-child and spawn-grandchild
    std::string monitor_path; // CFT_MONITOR, for monitor
    std::string game_path;    // CFT_FAKE_GAME: copied to the game's place before a done event
    std::string default_game; // where the build script puts the game: <working folder>Jogar no PC<sep>cft.exe
};

// Plays the commands in order and returns the exit code: the one of an exit command, else 0 after a done event or
// when no final event was written, 1 after an error event, 2 when an event could not be written or a process could
// not be started. A crash command ends the process at once.
int play_scenario(const std::vector<Command>& commands, const PlayContext& context);

// The sleeping copies that spawn-child and spawn-grandchild leave behind. With spawn_one, first starts one more
// sleeper and writes its pid and a line feed on standard output. Returns only after the sleep limit.
int run_sleeper(const std::string& self_path, bool spawn_one);

// How long a sleeper or a hang command waits before it gives up and ends by itself, so that a test that forgets to
// kill a process tree leaves nothing running for good.
inline constexpr int sleep_limit_seconds = 600;
