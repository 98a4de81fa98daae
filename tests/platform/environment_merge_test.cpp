// A child's environment: ours with the launch's changes, names matched as the system matches them.
#include "platform/environment.hpp"

#include <gtest/gtest.h>

namespace {

// Runs one fixed environment through merge_environment with different changes and compares the
// whole resulting list, so order counts as well as content.
TEST(EnvironmentMerge, ChangesSetAndRemoveByName)
{
    // The entry "=C:=C:\\" starts with an equals sign, so cutting at the first one gives an empty
    // name; it has to come through every case untouched.
    const std::vector<std::string> ours = {"PATH=/bin", "Cft_Events=old", "CFT_EVENTS_X=kept", "=C:=C:\\", "HOME=/h"};
    const struct {
        const char* what;
        EnvironmentChanges changes;
        bool ignore_case;
        // Kept entries hold their order and a set variable goes to the end. With ignore_case,
        // "Cft_Events=old" leaves second place and "CFT_EVENTS=new" is appended in the change's
        // own spelling.
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing changes", {}, false, ours},
        {"a new variable goes last", {{"NEW", "1"}}, false,
         {"PATH=/bin", "Cft_Events=old", "CFT_EVENTS_X=kept", "=C:=C:\\", "HOME=/h", "NEW=1"}},
        {"names match exactly on POSIX", {{"CFT_EVENTS", "new"}}, false,
         {"PATH=/bin", "Cft_Events=old", "CFT_EVENTS_X=kept", "=C:=C:\\", "HOME=/h", "CFT_EVENTS=new"}},
        {"and in any case on Windows, never a longer name", {{"CFT_EVENTS", "new"}}, true,
         {"PATH=/bin", "CFT_EVENTS_X=kept", "=C:=C:\\", "HOME=/h", "CFT_EVENTS=new"}},
        {"removed", {{"HOME", std::nullopt}, {"PATH", std::nullopt}}, false,
         {"Cft_Events=old", "CFT_EVENTS_X=kept", "=C:=C:\\"}},
        {"an empty value is a value", {{"HOME", ""}}, false,
         {"PATH=/bin", "Cft_Events=old", "CFT_EVENTS_X=kept", "=C:=C:\\", "HOME="}},
    };
    for (const auto& c : cases) EXPECT_EQ(merge_environment(ours, c.changes, c.ignore_case), c.expected) << c.what;
}

} // namespace
