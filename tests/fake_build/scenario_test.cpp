// Scenario lines of cft-fake-build: what each accepted line means, and a clear message for each bad one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scenario.hpp"

namespace {

// Only the kind is set, so the other fields keep the defaults of Command. Bare lines such as
// "hang" are compared with this result, so changing a default in Command changes what those cases
// expect.
Command cmd(CommandKind kind)
{
    Command command;
    command.kind = kind;
    return command;
}

// Sets the id even when it is empty. An id that is present but empty is a different expectation
// from cmd(kind), which leaves it unset: `step ""` needs the first and plain `step` the second.
Command with_id(CommandKind kind, std::string id)
{
    Command command = cmd(kind);
    command.id = std::move(id);
    return command;
}

// Same idea as with_id, for text: an empty string still counts as given. That separates "print",
// which carries empty text, from "error", which carries none.
Command with_text(CommandKind kind, std::string text)
{
    Command command = cmd(kind);
    command.text = std::move(text);
    return command;
}

struct GoodLine {
    // Points at a string literal, so it stays valid after the vector is copied or destroyed.
    const char* line;
    Command expected; // its line number is filled in by the test
};

// Builds a new vector on each call, so the test can write line numbers into the entries without
// affecting another caller. Strings here are escaped once for C++ and, inside quoted values, again
// for the scenario syntax.
std::vector<GoodLine> good_lines()
{
    std::vector<GoodLine> cases;
    cases.push_back({"start", cmd(CommandKind::Start)});
    {
        Command c = cmd(CommandKind::Start);
        c.log = "C:\\setup\\build\\log.txt"; // backslashes outside quotes are plain characters
        cases.push_back({"start log=C:\\setup\\build\\log.txt", c});
    }
    {
        Command c = cmd(CommandKind::Start);
        // A comma separates steps and a colon separates id from label. The quotes are needed
        // because the labels contain spaces, which would otherwise end the argument.
        c.steps = std::vector<ScenarioStep>{{"check", "Checking your files"}, {"compile", "Compiling"}};
        cases.push_back({"start steps=\"check:Checking your files,compile:Compiling\"", c});
    }
    {
        Command c = cmd(CommandKind::Start);
        // An empty value gives a list with no steps, not an unset list. Plain "start" leaves steps
        // unset, and the two must stay distinguishable.
        c.steps = std::vector<ScenarioStep>{};
        cases.push_back({"start steps=", c});
    }
    {
        Command c = cmd(CommandKind::Start);
        // "a:" is accepted with an empty label because the colon is there; a step without a colon
        // is rejected, as the bad lines show.
        c.steps = std::vector<ScenarioStep>{{"a", ""}, {"b", "x:y"}}; // only the first colon separates
        cases.push_back({"start steps=a:,b:x:y", c});
    }
    cases.push_back({"step compile", with_id(CommandKind::Step, "compile")});
    cases.push_back({"step", cmd(CommandKind::Step)});
    cases.push_back({"step \"\"", with_id(CommandKind::Step, "")});
    // Quoting turns a word with an equals sign into a plain argument. Unquoted, it would be read
    // as an option, as `step id=a` is among the bad lines.
    cases.push_back({"step \"a=b\"", with_id(CommandKind::Step, "a=b")});
    // Tabs separate words just as spaces do, and blanks at either end are dropped.
    cases.push_back({"   step\tcompile  ", with_id(CommandKind::Step, "compile")});
    // A trailing carriage return is not part of the id, so a line cut from CR LF text reads the
    // same.
    cases.push_back({"step compile\r", with_id(CommandKind::Step, "compile")});
    {
        // Uses each progress option once, so a value stored in the wrong field shows up in the
        // comparison.
        Command c = with_id(CommandKind::Progress, "compile");
        c.fraction = 0.5;
        c.done = 3;
        c.total = 10;
        c.eta = 12.5;
        c.files = std::vector<std::string>{"a.c", "b.c"};
        c.text = "two words";
        cases.push_back({"progress compile fraction=0.5 done=3 total=10 eta=12.5 files=a.c,b.c text=\"two words\"", c});
    }
    {
        Command c = cmd(CommandKind::Progress); // no id: the event carries none
        c.fraction = 1.5;                       // out of range on purpose: the reader clamps
        cases.push_back({"progress fraction=1.5", c});
    }
    {
        Command c = with_id(CommandKind::Progress, "x");
        // As with steps, an empty value means a list with no files, not one file with an empty
        // name.
        c.files = std::vector<std::string>{};
        cases.push_back({"progress x files=", c});
    }
    {
        Command c = with_id(CommandKind::Progress, "x");
        // Empty items between commas are kept: "a,,b c" gives three names, the middle one empty.
        c.files = std::vector<std::string>{"a", "", "b c"};
        cases.push_back({"progress x files=\"a,,b c\"", c});
    }
    {
        Command c = with_id(CommandKind::Progress, "x");
        // Progress takes negative numbers as they are, while the counts of units have lower
        // limits.
        c.done = -2;
        c.eta = -1;
        cases.push_back({"progress x done=-2 eta=-1", c});
    }
    {
        Command c = with_id(CommandKind::Progress, "x");
        // The largest value that fits in int64_t must still parse; the bad lines hold a
        // twenty-digit number that overflows and must be refused.
        c.done = INT64_MAX;
        cases.push_back({"progress x done=9223372036854775807", c});
    }
    {
        Command c = with_id(CommandKind::Progress, "x");
        // After C++ has read the literal, the quoted value is \x41\n\t\"\\\x01. The parser turns
        // it into six characters: A, line feed, tab, quote, backslash and the byte 1.
        c.text = "A\n\t\"\\\x01";
        cases.push_back({"progress x text=\"\\x41\\n\\t\\\"\\\\\\x01\"", c});
    }
    {
        Command c = with_id(CommandKind::Units, "compile");
        // Only total is required; per and every_ms stay at their defaults when the line leaves
        // them out.
        c.total = 10;
        cases.push_back({"units compile total=10", c});
    }
    {
        Command c = cmd(CommandKind::Units);
        c.total = 3;
        c.per = 1;
        // The option is written every= but stored in every_ms. Zero is allowed here, whereas total
        // and per must be at least 1.
        c.every_ms = 0;
        cases.push_back({"units total=3 per=1 every=0", c});
    }
    // Exactly one space after the command word is removed and the rest is kept as written,
    // including the second leading space and the trailing one.
    cases.push_back({"print  two  spaces ", with_text(CommandKind::Print, " two  spaces ")});
    cases.push_back({"print", with_text(CommandKind::Print, "")});
    cases.push_back({"print \"quoted\" stays", with_text(CommandKind::Print, "\"quoted\" stays")});
    cases.push_back({"eprint warning: x", with_text(CommandKind::PrintErr, "warning: x")});
    cases.push_back({"error", cmd(CommandKind::Error)});
    cases.push_back({"error Disk \"full\"", with_text(CommandKind::Error, "Disk \"full\"")});
    // Raw text is neither unquoted nor checked, so broken JSON passes through unchanged.
    cases.push_back({"raw {\"type\":\"step\"", with_text(CommandKind::Raw, "{\"type\":\"step\"")});
    cases.push_back({"raw", with_text(CommandKind::Raw, "")});
    cases.push_back({"raw-nolf {\"type\":", with_text(CommandKind::RawNoLf, "{\"type\":")});
    {
        Command c = cmd(CommandKind::Sleep);
        c.ms = 250;
        cases.push_back({"sleep 250", c});
    }
    // No ms is set here, so this case also relies on the default of ms being 0.
    cases.push_back({"sleep 0", cmd(CommandKind::Sleep)});
    cases.push_back({"done", cmd(CommandKind::Done)});
    {
        Command c = cmd(CommandKind::Done);
        // Inside quotes a backslash starts an escape and has to be doubled in the scenario line,
        // unlike in the unquoted log path above.
        c.play = "C:\\Game\\cft.exe";
        c.folder = "";
        cases.push_back({"done play=\"C:\\\\Game\\\\cft.exe\" folder=\"\"", c});
    }
    {
        Command c = cmd(CommandKind::Crash);
        // A crash without a number means code 1, while exit has no such default and is rejected
        // without one.
        c.code = 1;
        cases.push_back({"crash", c});
    }
    {
        Command c = cmd(CommandKind::Crash);
        c.code = 3;
        cases.push_back({"crash 3", c});
    }
    cases.push_back({"exit 0", cmd(CommandKind::Exit)});
    {
        Command c = cmd(CommandKind::Exit);
        c.code = 255;
        cases.push_back({"exit 255", c});
    }
    cases.push_back({"hang", cmd(CommandKind::Hang)});
    cases.push_back({"spawn-child", cmd(CommandKind::SpawnChild)});
    cases.push_back({"spawn-grandchild", cmd(CommandKind::SpawnGrandchild)});
    cases.push_back({"monitor", cmd(CommandKind::Monitor)});
    return cases;
}

TEST(ScenarioLine, GoodLinesGiveTheirCommand)
{
    int line_number = 0;
    for (GoodLine& c : good_lines()) {
        SCOPED_TRACE(c.line);
        ++line_number;
        // Each case gets a different number, so a parser that ignored the number passed in would
        // fail from the second case on.
        c.expected.line = line_number;
        std::optional<Command> command;
        std::string error;
        // ASSERT leaves the test at the first failure, which also keeps the dereference of command
        // below from running on an empty optional.
        ASSERT_TRUE(parse_scenario_line(c.line, line_number, command, error)) << error;
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(*command, c.expected);
        EXPECT_TRUE(error.empty());
    }
}

// A line without a command still counts as success: the return value is true and the empty
// optional is what tells the caller to skip it.
TEST(ScenarioLine, BlankLinesAndCommentsGiveNothing)
{
    for (const char* line : {"", "   ", "\t", "\r", "# a comment", "   # indented comment", "#print no"}) {
        SCOPED_TRACE(line);
        std::optional<Command> command = cmd(CommandKind::Hang); // must be cleared
        std::string error;
        EXPECT_TRUE(parse_scenario_line(line, 1, command, error));
        EXPECT_FALSE(command.has_value());
        EXPECT_TRUE(error.empty());
    }
}

struct BadLine {
    const char* line;
    // Matched as a substring, so wording around it may change without breaking the case.
    const char* message_part;
};

// Covers command names, which are case-sensitive, then arguments, number ranges, quoting and
// escapes. In the case that ends with a backslash, the scenario line really ends in a single one,
// and the parser must report the unclosed quote.
const BadLine bad_lines[] = {
    {"frobnicate", "unknown command 'frobnicate'"},
    {"Start", "unknown command 'Start'"},
    {"step a b", "unexpected argument 'b' for step"},
    {"step id=a", "unknown option 'id' for step"},
    {"start extra", "unexpected argument 'extra' for start"},
    {"start steps=\"check\"", "step 'check' has no label"},
    {"progress x fraction=abc", "fraction=abc is not a finite number"},
    {"progress x fraction=nan", "fraction=nan is not a finite number"},
    {"progress x eta=inf", "eta=inf is not a finite number"},
    {"progress x fraction=", "fraction= is not a finite number"},
    {"progress x done=1.5", "done=1.5 is not a whole number"},
    {"progress x total=", "total= is not a whole number"},
    {"progress x done=99999999999999999999", "is not a whole number"},
    {"progress x colour=red", "unknown option 'colour' for progress"},
    {"progress x done=1 done=2", "option 'done' given twice"},
    {"progress x y", "unexpected argument 'y' for progress"},
    {"progress x text=\"unterminated", "missing closing quote"},
    {"progress x text=\"a\"b", "unexpected text after a closing quote"},
    {"progress x text=\"\\q\"", "unknown escape \\q"},
    {"progress x text=\"\\x4\"", "\\x needs two hexadecimal digits"},
    {"progress x text=\"\\x4g\"", "\\x needs two hexadecimal digits"},
    {"progress x text=\"ends with backslash\\", "missing closing quote"},
    {"step ab\"c", "a quote may only start a value"},
    {"units compile", "units needs total=<count>"},
    {"units compile total=0", "total=0 is not a whole number of at least 1"},
    {"units compile total=5 per=0", "per=0 is not a whole number of at least 1"},
    {"units compile total=5 every=-1", "every=-1 is not a whole number of at least 0"},
    {"sleep", "sleep needs a whole number of milliseconds"},
    {"sleep -1", "sleep needs a whole number of milliseconds"},
    {"sleep 1.5", "sleep needs a whole number of milliseconds"},
    {"sleep 10 20", "unexpected argument '20' for sleep"},
    {"exit", "exit needs an exit code"},
    {"exit 256", "exit code '256' is not a whole number from 0 to 255"},
    {"exit -1", "exit code '-1' is not a whole number from 0 to 255"},
    {"exit x", "exit code 'x' is not a whole number from 0 to 255"},
    {"crash 300", "crash code '300' is not a whole number from 0 to 255"},
    {"done x", "unexpected argument 'x' for done"},
    {"done label=x", "unknown option 'label' for done"},
    {"hang now", "unexpected argument 'now' for hang"},
    {"spawn-child 2", "unexpected argument '2' for spawn-child"},
    {"monitor x=1", "unknown option 'x' for monitor"},
};

TEST(ScenarioLine, BadLinesAreRejectedWithAReason)
{
    for (const BadLine& c : bad_lines) {
        SCOPED_TRACE(c.line);
        std::optional<Command> command;
        std::string error;
        // The optional starts empty, so the check after this shows that a rejected line does not
        // leave a half-filled command behind.
        EXPECT_FALSE(parse_scenario_line(c.line, 1, command, error));
        EXPECT_FALSE(command.has_value());
        EXPECT_NE(error.find(c.message_part), std::string::npos) << "message: " << error;
    }
}

// Puts line_end after the last line too, so text without a final line feed needs its own test
// below.
std::string join_lines(const std::vector<std::string>& lines, const char* line_end)
{
    std::string text;
    for (const std::string& line : lines) text += line + line_end;
    return text;
}

TEST(ScenarioFile, KeepsOrderAndLineNumbersAcrossCommentsBlankLinesAndLineEnds)
{
    const std::vector<std::string> lines = {"# demo", "start", "", "step check", "  # note", "done"};
    for (const char* line_end : {"\n", "\r\n"}) {
        for (bool with_bom : {false, true}) {
            // Index 1 is the terminating zero for "\n" and the line feed for "\r\n", which tells
            // the two apart.
            SCOPED_TRACE(testing::Message() << "CR LF: " << (line_end[1] != 0) << ", BOM: " << with_bom);
            // The prefix is the UTF-8 byte order mark. If it were not skipped, the first line
            // would no longer begin with # and would not be seen as a comment.
            std::string text = (with_bom ? "\xEF\xBB\xBF" : "") + join_lines(lines, line_end);
            Scenario scenario = parse_scenario(text);
            ASSERT_TRUE(scenario.error.empty()) << scenario.error;
            std::vector<int> expected_lines;
            std::vector<CommandKind> expected_kinds;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                std::optional<Command> command;
                std::string error;
                ASSERT_TRUE(parse_scenario_line(lines[i], static_cast<int>(i + 1), command, error));
                if (!command) continue;
                expected_lines.push_back(static_cast<int>(i + 1));
                expected_kinds.push_back(command->kind);
            }
            // Must stop on a mismatch, because the loop below indexes both lists with the same i.
            ASSERT_EQ(scenario.commands.size(), expected_kinds.size());
            for (std::size_t i = 0; i < expected_kinds.size(); ++i) {
                EXPECT_EQ(scenario.commands[i].kind, expected_kinds[i]);
                EXPECT_EQ(scenario.commands[i].line, expected_lines[i]);
            }
        }
    }
}

TEST(ScenarioFile, LastLineWithoutLineFeedCounts)
{
    Scenario scenario = parse_scenario("start\ndone");
    ASSERT_TRUE(scenario.error.empty());
    ASSERT_EQ(scenario.commands.size(), 2u);
    EXPECT_EQ(scenario.commands[1].kind, CommandKind::Done);
    EXPECT_EQ(scenario.commands[1].line, 2);
}

TEST(ScenarioFile, EmptyTextIsAnEmptyScenario)
{
    for (const char* text : {"", "\n\n", "# only a comment\n"}) {
        Scenario scenario = parse_scenario(text);
        EXPECT_TRUE(scenario.error.empty());
        EXPECT_TRUE(scenario.commands.empty());
    }
}

TEST(ScenarioFile, ABadLineNamesItsNumberAndDropsEverything)
{
    const std::vector<std::string> good = {"start", "# comment", "", "step check", "done"};
    // The upper bound is inclusive: at equal to good.size() appends the bad line after the last
    // good one.
    for (std::size_t at = 0; at <= good.size(); ++at) {
        std::vector<std::string> lines = good;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "sleep soon");
        Scenario scenario = parse_scenario(join_lines(lines, "\n"));
        std::string prefix = "line " + std::to_string(at + 1) + ": ";
        EXPECT_EQ(scenario.error.substr(0, prefix.size()), prefix) << scenario.error;
        EXPECT_NE(scenario.error.find("sleep needs"), std::string::npos);
        // Good lines before the bad one are dropped as well, so a scenario with an error never has
        // commands to run in part.
        EXPECT_TRUE(scenario.commands.empty());
    }
}

TEST(DefaultScenario, GoesThroughTheSixStepsInOrderAndEndsWithDone)
{
    for (char separator : {'/', '\\'}) {
        SCOPED_TRACE(separator);
        DefaultRunInfo info;
        info.separator = separator;
        // Ends with the separator, because the expected paths at the end of this test are formed
        // by appending straight to it.
        info.working_folder = std::string("base") + separator + "setup" + separator;
        info.compile_units = 37;
        std::vector<Command> commands = default_scenario(info);
        ASSERT_FALSE(commands.empty());

        const std::vector<ScenarioStep> steps = default_steps();
        // Collects the ids in order and also serves as the current state: its last entry is the
        // step that units and progress commands must name.
        std::vector<std::string> step_ids;
        int starts = 0, finals = 0, units = 0, prints = 0, error_prints = 0;
        for (const Command& c : commands) {
            if (c.kind == CommandKind::Start) {
                ++starts;
                EXPECT_FALSE(c.steps.has_value()); // the six default steps
                EXPECT_TRUE(step_ids.empty()) << "start comes before every step";
            }
            // A step without an id becomes "?", which then fails the comparison with the default
            // steps.
            if (c.kind == CommandKind::Step) step_ids.push_back(c.id.value_or("?"));
            if (c.kind == CommandKind::Done || c.kind == CommandKind::Error) ++finals;
            if (c.kind == CommandKind::Print) ++prints;
            if (c.kind == CommandKind::PrintErr) ++error_prints;
            if (c.kind == CommandKind::Units) {
                ++units;
                EXPECT_EQ(c.id, std::optional<std::string>("compile"));
                EXPECT_EQ(c.total, std::optional<int64_t>(info.compile_units));
                // back() on an empty vector is undefined, so the test has to stop here if no step
                // has begun.
                ASSERT_FALSE(step_ids.empty());
                EXPECT_EQ(step_ids.back(), "compile");
            }
            if (c.kind == CommandKind::Progress) {
                ASSERT_FALSE(step_ids.empty());
                EXPECT_EQ(c.id, std::optional<std::string>(step_ids.back()));
            }
        }
        EXPECT_EQ(starts, 1);
        // Done and Error share one counter. Together with the check that the last command is Done,
        // this rules out an Error anywhere in the run.
        EXPECT_EQ(finals, 1);
        EXPECT_EQ(units, 1);
        EXPECT_GT(prints, 0);
        EXPECT_GT(error_prints, 0);
        ASSERT_EQ(step_ids.size(), steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(step_ids[i], steps[i].id);

        const Command& done = commands.back();
        ASSERT_EQ(done.kind, CommandKind::Done);
        // With '/' as separator the folder is "base/setup/Jogar no PC" and the program is
        // "base/setup/Jogar no PC/cft.exe".
        EXPECT_EQ(done.folder, std::optional<std::string>(info.working_folder + "Jogar no PC"));
        EXPECT_EQ(done.play, std::optional<std::string>(info.working_folder + "Jogar no PC" + separator + "cft.exe"));
    }
}

TEST(DefaultScenario, PrintsTheChosenFilesAndTheDlcFolderOnlyWhenGiven)
{
    DefaultRunInfo info;
    info.base_nsp = "D:\\dump\\base game.nsp";
    info.update_nsp = "D:\\dump\\update.nsp";
    info.keys = "D:\\dump\\prod.keys";
    // True if some Print command contains the part anywhere in its text. The text is tested for
    // presence before it is dereferenced; PrintErr output does not count.
    auto printed = [](const std::vector<Command>& commands, const std::string& part) {
        for (const Command& c : commands) {
            if (c.kind == CommandKind::Print && c.text && c.text->find(part) != std::string::npos) return true;
        }
        return false;
    };
    std::vector<Command> without_dlc = default_scenario(info);
    for (const std::string* path : {&info.base_nsp, &info.update_nsp, &info.keys}) {
        EXPECT_TRUE(printed(without_dlc, *path)) << *path;
    }
    // None of the three paths contains "DLC" in capitals, so a match could only come from wording
    // about that folder.
    EXPECT_FALSE(printed(without_dlc, "DLC"));
    info.dlc_dir = "D:\\dump\\dlc";
    EXPECT_TRUE(printed(default_scenario(info), *info.dlc_dir));
}

// Pins the exact ids, labels and order. The default scenario test compares against default_steps()
// itself, so a changed id would pass there and is caught here.
TEST(DefaultSteps, AreTheSetupsSixSteps)
{
    const std::vector<ScenarioStep> expected = {
        {"check", "Checking your files"},     {"tools", "Getting the build tools"},
        {"update", "Unpacking update 1.5.0"}, {"translate", "Translating the game's code to C"},
        {"compile", "Compiling the game"},    {"finish", "Finishing the game folder"},
    };
    EXPECT_EQ(default_steps(), expected);
}

// Four digits is a minimum, not a limit: 42 is padded to 0042, while 12345 keeps all five digits.
TEST(UnitName, IsZeroPaddedToFourDigits)
{
    const struct {
        int64_t index;
        const char* name;
    } cases[] = {{0, "src/game/unit_0000.c"},
                 {42, "src/game/unit_0042.c"},
                 {9999, "src/game/unit_9999.c"},
                 {12345, "src/game/unit_12345.c"}};
    for (const auto& c : cases) EXPECT_EQ(unit_name(c.index), c.name);
}

} // namespace
