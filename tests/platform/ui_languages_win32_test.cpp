#include "platform/ui_languages.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Windows always has a UI language for the user; each comes as a language name such as "en-US" or "pt-BR".
TEST(UiLanguagesWin32, TheUsersLanguagesAreNamed)
{
    const std::vector<std::string> names = user_ui_languages();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        ASSERT_GE(name.size(), 2u) << name;
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(name[0])) && std::islower(static_cast<unsigned char>(name[1])))
            << name;
        EXPECT_EQ(name.find('_'), std::string::npos) << name;
    }
}

} // namespace
