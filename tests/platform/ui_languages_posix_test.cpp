/*
 * Runs user_ui_languages under combinations of the three locale variables and compares the list it
 * returns. At most one name is expected, spelled as in the variable that won, with its encoding
 * suffix still on.
 */
#include "platform/ui_languages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment_override.hpp"

namespace {

// The messages' language as POSIX orders the variables: LC_ALL over LC_MESSAGES over LANG; an empty one says nothing.
TEST(UiLanguagesPosix, TheFirstSetOfLcAllLcMessagesAndLang)
{
    using Names = std::vector<std::string>;
    const struct {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        Names expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, {}},
        {nullptr, nullptr, "pt_BR.UTF-8", {"pt_BR.UTF-8"}},
        {nullptr, "en_US.UTF-8", "pt_BR.UTF-8", {"en_US.UTF-8"}},
        {"pt_PT.UTF-8", "en_US.UTF-8", "C", {"pt_PT.UTF-8"}},
        {"", "", "pt_BR.UTF-8", {"pt_BR.UTF-8"}},
        {"", nullptr, "", {}},
    };
    for (const auto& c : cases) {
        // Made anew for each row, with all three variables given before the call, so a row depends
        // neither on the one before it nor on the environment the tests were started in.
        EnvironmentOverride environment;
        environment.set("LC_ALL", c.lc_all);
        environment.set("LC_MESSAGES", c.lc_messages);
        environment.set("LANG", c.lang);
        EXPECT_EQ(user_ui_languages(), c.expected) << (c.lang ? c.lang : "(no LANG)");
    }
}

} // namespace
