// The report "Copy details" puts on the clipboard: its lines, the last 30 lines of output, and no key value in it.
#include "progress/failure_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/program_info.hpp"

namespace {

// Checks the text of a failure report and the hiding of key values in it. hide_key_values is tried
// on its own first: a run of 32 or more hex digits becomes one [hidden], whatever surrounds it,
// and 31 digits stay. format_failure_report is then compared as a whole string, once with its
// fields filled and once with little more than a reason.
TEST(HideKeyValues, HidesEveryRunAsLongAsAKey)
{
    const std::string key(32, 'a');
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"header_key = " + key, "header_key = [hidden]"},
        {"x" + key + "y", "x[hidden]y"},
        {"0123456789ABCDEFabcdef0123456789 and more", "[hidden] and more"},
        {std::string(64, 'F') + "=" + std::string(31, 'F'), "[hidden]=" + std::string(31, 'F')},
        {"title 0100A7C2095D8000 stays", "title 0100A7C2095D8000 stays"}, // a title id is 16 digits
        {std::string(31, '9'), std::string(31, '9')},
        {"", ""},
        {"non-ASCII ñ " + key + " 日本", "non-ASCII ñ [hidden] 日本"},
    };
    for (const auto& c : cases) EXPECT_EQ(hide_key_values(c.text), c.shown) << c.text;
}

TEST(FailureReport, NamesWhatTheScreenShowsAndTheLastThirtyLines)
{
    FailureReport report;
    report.reason = "The compiler ran out of memory.";
    report.step_label = "Compiling the game";
    report.log_path = "C:\\CFT\\build\\setup-build.log";
    report.release = "v1.2";
    for (int i = 1; i <= 40; ++i) report.last_output.push_back("line " + std::to_string(i));
    report.last_output.push_back("key_area_key_application_00 = " + std::string(32, 'c'));

    std::string expected = "CFT Recomp Setup " + std::string(program_version()) + ", release v1.2\n"
                           "The build stopped: The compiler ran out of memory.\n"
                           "Step: Compiling the game\n"
                           "Build log: C:\\CFT\\build\\setup-build.log\n"
                           "\nLast lines of the build's output:\n";
    for (int i = 12; i <= 40; ++i) expected += "line " + std::to_string(i) + "\n";
    expected += "key_area_key_application_00 = [hidden]\n";
    EXPECT_EQ(format_failure_report(report), expected);
}

TEST(FailureReport, SaysWhatIsUnknown)
{
    FailureReport report;
    report.reason = "Its terminal window was closed, or it was stopped, during \"Starting\".";
    EXPECT_EQ(format_failure_report(report),
              "CFT Recomp Setup " + std::string(program_version()) + ", release unknown\n"
              "The build stopped: Its terminal window was closed, or it was stopped, during \"Starting\".\n"
              "Step: before the first step\n"
              "Build log: its terminal window\n");
    EXPECT_STRNE(program_version(), "");
}

} // namespace
