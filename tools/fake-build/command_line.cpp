/*
 * Turns the fake build's arguments into a CommandLine, accepting them as PowerShell would for the
 * real script or directly without PowerShell. Each argument is looked up in two tables, one for
 * plain switches and one for switches with a value, whose entries point at the member to fill. The
 * group of an entry decides where it may stand relative to -File. Rules on a single argument are
 * checked in the loop; those that depend on the whole line wait until its end. The first error
 * found ends the parse with a message.
 */
#include "command_line.hpp"

#include <string_view>

namespace {

// Folds the letters A to Z alone, without the locale; other bytes must be equal.
bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Host switches belong to PowerShell and may not follow -File; Script ones are the build script's
// and must follow it when Host switches are used; Own ones may stand anywhere.
enum class Group { Host, Script, Own };

struct Flag {
    std::string_view name;
    Group group;
    bool case_sensitive;
    bool CommandLine::*flag;
};

// The optional tells a switch that was not given from one given with an empty value.
struct Valued {
    std::string_view name;
    Group group;
    bool case_sensitive;
    std::optional<std::string> CommandLine::*value;
    bool may_be_empty;
};

constexpr Flag flags[] = {
    {"-NoProfile", Group::Host, false, &CommandLine::no_profile},
    {"-NonInteractive", Group::Host, false, &CommandLine::non_interactive},
    {"-NoLogo", Group::Host, false, &CommandLine::no_logo},
    {"-NoUi", Group::Script, false, &CommandLine::no_ui},
    {"--help", Group::Own, true, &CommandLine::help},
    {"--fake-sleeper", Group::Own, true, &CommandLine::sleeper},
    {"--fake-spawn-sleeper", Group::Own, true, &CommandLine::spawn_sleeper},
};

constexpr Valued valued[] = {
    {"-ExecutionPolicy", Group::Host, false, &CommandLine::execution_policy, false},
    {"-File", Group::Host, false, &CommandLine::script, false},
    // The setup passes an empty quoted path for a file that was not chosen.
    {"-BaseNsp", Group::Script, false, &CommandLine::base_nsp, true},
    {"-UpdateNsp", Group::Script, false, &CommandLine::update_nsp, true},
    {"-Keys", Group::Script, false, &CommandLine::keys, true},
    {"-DlcDir", Group::Script, false, &CommandLine::dlc_dir, true},
    {"--scenario", Group::Own, true, &CommandLine::scenario, false},
};

bool matches(std::string_view arg, std::string_view name, bool case_sensitive)
{
    return case_sensitive ? arg == name : same_ignoring_case(arg, name);
}

} // namespace

bool parse_command_line(const std::vector<std::string>& args, CommandLine& out, std::string& error)
{
    // Clears what an earlier call left. After an error the switches read so far remain set, so use
    // the result only when true is returned.
    out = CommandLine{};
    bool after_file = false;
    bool host_switch_seen = false;
    std::string script_parameter_before_file;
    std::vector<std::string_view> seen;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string_view name;
        Group group = Group::Own;
        bool found = false;
        for (const Flag& flag : flags) {
            if (!matches(arg, flag.name, flag.case_sensitive)) continue;
            name = flag.name;
            group = flag.group;
            out.*flag.flag = true;
            found = true;
            break;
        }
        for (const Valued& entry : valued) {
            if (found || !matches(arg, entry.name, entry.case_sensitive)) continue;
            name = entry.name;
            group = entry.group;
            found = true;
            // -Keys "" is accepted and stored as empty, -File "" is refused, and so is either as
            // the last argument.
            if (i + 1 >= args.size() || (!entry.may_be_empty && args[i + 1].empty())) {
                error = std::string(entry.name) + " needs a value";
                return false;
            }
            // Steps over the value, so the loop doesn't read it as a switch.
            out.*entry.value = args[++i];
            break;
        }
        if (!found) {
            if (!arg.empty() && arg[0] == '-') {
                error = "unknown switch '" + arg + "'";
            } else {
                error = "unexpected argument '" + arg + "'";
            }
            return false;
        }
        // Compares the tables' spelling, so -noui after -NoUi counts as a repeat. The views point
        // into literals and stay valid.
        for (std::string_view earlier : seen) {
            if (earlier == name) {
                error = std::string(name) + " given twice";
                return false;
            }
        }
        seen.push_back(name);

        // PowerShell hands everything after -File <script> to the script, which has no such parameter.
        if (group == Group::Host && after_file) {
            error = "'" + arg + "' after -File is not a parameter of the build script";
            return false;
        }
        if (group == Group::Host) host_switch_seen = true;
        // Not yet an error: -NoUi alone is fine, and a Host switch may still come. The first one
        // is kept for the message.
        if (group == Group::Script && !after_file && script_parameter_before_file.empty()) {
            script_parameter_before_file = arg;
        }
        // Set after the Host check above, or -File would be refused for following itself.
        if (name == "-File") after_file = true;
    }

    // -File is a Host switch too, but it fills the script and so meets this condition by itself.
    if (host_switch_seen && !out.script) {
        error = "PowerShell switches were given but no -File <script>";
        return false;
    }
    if (host_switch_seen && !script_parameter_before_file.empty()) {
        error = "'" + script_parameter_before_file + "' is a parameter of the build script: it belongs after -File";
        return false;
    }
    return true;
}

const char* usage_text()
{
    return "usage: cft-fake-build [-NoProfile] [-NonInteractive] [-ExecutionPolicy <policy>] -File <script>\n"
           "                      [-NoUi] [-BaseNsp <path>] [-UpdateNsp <path>] [-Keys <path>] [-DlcDir <folder>]\n"
           "       cft-fake-build [--scenario <file>] [-NoUi] [-BaseNsp <path>] ...\n"
           "Environment: CFT_EVENTS (required), CFT_FAKE_SCENARIO, CFT_FAKE_SPEED, CFT_FAKE_RATE, CFT_FAKE_UNITS,\n"
           "             CFT_FAKE_ARGS_OUT, CFT_MONITOR. See tools/fake-build/README.md.\n";
}
