#pragma once
// The command line of cft-fake-build. It stands in for PowerShell running the build script, so it takes
//   -NoProfile -NonInteractive -ExecutionPolicy Bypass -File <script> -NoUi -BaseNsp <p> -UpdateNsp <p> -Keys <p>
//   [-DlcDir <p>]
// with PowerShell's rules (switches in any letter case, host switches only before -File), and also the script's
// parameters and its own options on their own when it is run directly.

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    // PowerShell host switches
    bool no_profile = false;
    bool non_interactive = false;
    bool no_logo = false;
    std::optional<std::string> execution_policy;
    std::optional<std::string> script; // -File

    // the build script's parameters
    bool no_ui = false;
    std::optional<std::string> base_nsp;
    std::optional<std::string> update_nsp;
    std::optional<std::string> keys;
    std::optional<std::string> dlc_dir;

    // own options
    bool help = false;
    std::optional<std::string> scenario; // --scenario, instead of CFT_FAKE_SCENARIO

    // internal: copies of itself started by spawn-child and spawn-grandchild
    bool sleeper = false;       // --fake-sleeper: sleep until killed
    bool spawn_sleeper = false; // --fake-spawn-sleeper: start one sleeper first and report its pid on stdout
};

// Parses the arguments after the program name. On failure returns false with a message in error.
bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// The usage text printed by --help and after a command line error.
const char* usage_text();
