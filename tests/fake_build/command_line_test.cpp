// The command line of cft-fake-build: PowerShell's way of starting the build script, and direct calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.hpp"

namespace {

using Args = std::vector<std::string>;

// The arguments the setup passes to PowerShell, with the DLC folder only when one was chosen.
Args setup_arguments(const std::string& base, const std::string& update, const std::string& keys,
                     const std::string* dlc)
{
    // The order matters: switches for PowerShell itself stand before -File, those of the build
    // script after its path. The path is at index 5 (-File is at index 4) and the first test below
    // reads it back as args[5], so an entry added ahead of it would break that check.
    Args args = {"-NoProfile",
                 "-NonInteractive",
                 "-ExecutionPolicy",
                 "Bypass",
                 "-File",
                 "C:\\CFT Setup\\gerar-cft.ps1",
                 "-NoUi",
                 "-BaseNsp",
                 base,
                 "-UpdateNsp",
                 update,
                 "-Keys",
                 keys};
    // A null pointer leaves the switch out altogether, and the parsed dlc_dir must then hold no
    // value. Passing -DlcDir with an empty string would be a different case.
    if (dlc) {
        args.push_back("-DlcDir");
        args.push_back(*dlc);
    }
    return args;
}

TEST(CommandLine, AcceptsTheSetupsPowerShellLine)
{
    // Kept outside the table because the rows store only its address; it has to live as long as
    // they are used.
    const std::string dlc = "D:\\dump\\dlc folder";
    const struct {
        std::string base, update, keys;
        const std::string* dlc;
    } cases[] = {
        {"D:\\dump\\base.nsp", "D:\\dump\\update 1.5.0.nsp", "D:\\keys\\prod.keys", nullptr},
        {"D:\\dump\\base.nsp", "D:\\dump\\update.nsp", "D:\\keys\\prod.keys", &dlc},
        {"", "", "", nullptr}, // nothing chosen yet: empty quoted paths
        {"D:\\jogos\\ação.nsp", "-", "", &dlc},
    };
    // Given but empty is not the same as absent: for the third row base_nsp, update_nsp and keys
    // must hold an empty string rather than no value. The lone dash in the last row is likewise a
    // value, not the beginning of a switch.
    for (const auto& c : cases) {
        Args args = setup_arguments(c.base, c.update, c.keys, c.dlc);
        CommandLine line;
        std::string error;
        ASSERT_TRUE(parse_command_line(args, line, error)) << error;
        EXPECT_TRUE(line.no_profile);
        EXPECT_TRUE(line.non_interactive);
        EXPECT_EQ(line.execution_policy, std::optional<std::string>("Bypass"));
        EXPECT_EQ(line.script, std::optional<std::string>(args[5]));
        EXPECT_TRUE(line.no_ui);
        EXPECT_EQ(line.base_nsp, std::optional<std::string>(c.base));
        EXPECT_EQ(line.update_nsp, std::optional<std::string>(c.update));
        EXPECT_EQ(line.keys, std::optional<std::string>(c.keys));
        EXPECT_EQ(line.dlc_dir, c.dlc ? std::optional<std::string>(*c.dlc) : std::nullopt);
        // The setup's line must not set off a special mode of the simulator, so the program's own
        // options have to stay unset.
        EXPECT_FALSE(line.help || line.sleeper || line.spawn_sleeper || line.scenario.has_value());
    }
}

TEST(CommandLine, SwitchesIgnoreLetterCaseLikePowerShell)
{
    // No switch here has the setup's spelling, yet the line must parse and fill the fields checked
    // below. The values have to arrive as written.
    Args args = {"-noprofile",
                 "-NONINTERACTIVE",
                 "-executionpolicy",
                 "bypass",
                 "-file",
                 "s.ps1",
                 "-noui",
                 "-basensp",
                 "b",
                 "-UPDATENSP",
                 "u",
                 "-KEYS",
                 "k",
                 "-dlcdir",
                 "d"};
    CommandLine line;
    std::string error;
    ASSERT_TRUE(parse_command_line(args, line, error)) << error;
    EXPECT_TRUE(line.no_profile && line.non_interactive && line.no_ui);
    EXPECT_EQ(line.script, std::optional<std::string>("s.ps1"));
    EXPECT_EQ(line.base_nsp, std::optional<std::string>("b"));
    EXPECT_EQ(line.update_nsp, std::optional<std::string>("u"));
    EXPECT_EQ(line.keys, std::optional<std::string>("k"));
    EXPECT_EQ(line.dlc_dir, std::optional<std::string>("d"));
}

TEST(CommandLine, AcceptsDirectCalls)
{
    // PowerShell's own switches are optional here: an empty line is accepted with nothing set,
    // script parameters may come without -File, and --scenario may follow either the script's
    // parameters or the script path.
    const struct {
        Args args;
        bool help;
        std::optional<std::string> scenario;
        std::optional<std::string> base;
    } cases[] = {
        {{}, false, std::nullopt, std::nullopt},
        {{"--help"}, true, std::nullopt, std::nullopt},
        {{"--scenario", "fail.txt"}, false, "fail.txt", std::nullopt},
        {{"-NoUi", "-BaseNsp", "b.nsp", "--scenario", "s.txt"}, false, "s.txt", "b.nsp"},
        {{"-NoProfile", "-File", "x.ps1", "--scenario", "s.txt"}, false, "s.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine line;
        std::string error;
        ASSERT_TRUE(parse_command_line(c.args, line, error)) << error;
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.scenario, c.scenario);
        EXPECT_EQ(line.base_nsp, c.base);
    }
}

TEST(CommandLine, RecognisesItsOwnSleepingCopies)
{
    CommandLine line;
    std::string error;
    ASSERT_TRUE(parse_command_line({"--fake-sleeper"}, line, error)) << error;
    EXPECT_TRUE(line.sleeper);
    EXPECT_FALSE(line.spawn_sleeper);
    // The second option adds to the first instead of replacing it, so both flags must be set after
    // this call.
    ASSERT_TRUE(parse_command_line({"--fake-sleeper", "--fake-spawn-sleeper"}, line, error)) << error;
    EXPECT_TRUE(line.sleeper && line.spawn_sleeper);
}

TEST(CommandLine, RejectsWhatPowerShellOrTheScriptWouldReject)
{
    // An empty value counts as missing for -File, though the setup's line may carry one for
    // -BaseNsp. -Keys and -keys are one switch, and the message uses the usual spelling. -NoUi is
    // refused before -File, where it would be taken as a switch for PowerShell, while a line
    // without any -File may hold it.
    const struct {
        Args args;
        const char* message_part;
    } cases[] = {
        {{"-Command", "Get-Date"}, "unknown switch '-Command'"},
        {{"-NoUi", "-Force"}, "unknown switch '-Force'"},
        {{"--Scenario", "s.txt"}, "unknown switch '--Scenario'"}, // own options are spelt exactly
        {{"stray"}, "unexpected argument 'stray'"},
        {{"-File"}, "-File needs a value"},
        {{"-File", ""}, "-File needs a value"},
        {{"-NoProfile", "-ExecutionPolicy"}, "-ExecutionPolicy needs a value"},
        {{"-NoUi", "-BaseNsp"}, "-BaseNsp needs a value"},
        {{"--scenario"}, "--scenario needs a value"},
        {{"-Keys", "a", "-keys", "b"}, "-Keys given twice"},
        {{"-NoUi", "-NoUi"}, "-NoUi given twice"},
        {{"-File", "s.ps1", "-NoProfile"}, "'-NoProfile' after -File is not a parameter of the build script"},
        {{"-NoProfile", "-NoUi", "-File", "s.ps1"}, "'-NoUi' is a parameter of the build script"},
        {{"-NoProfile", "-NonInteractive"}, "no -File <script>"},
        {{"-NoProfile", "-File", "s.ps1", "-NoUi", "extra"}, "unexpected argument 'extra'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine line;
        std::string error;
        EXPECT_FALSE(parse_command_line(c.args, line, error));
        // Only a part is compared, so the message may say more around it.
        EXPECT_NE(error.find(c.message_part), std::string::npos) << "message: " << error;
    }
}

TEST(CommandLine, UsageNamesTheSwitchesAndTheEnvironment)
{
    std::string usage = usage_text();
    for (const char* part : {"-File", "-NoUi", "-BaseNsp", "-UpdateNsp", "-Keys", "-DlcDir", "--scenario", "CFT_EVENTS",
                             "CFT_FAKE_SCENARIO", "CFT_FAKE_SPEED"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}

} // namespace
