// The text table: every row speaks both languages with the same fields, formats fill their fields in any order, and
// numbers and durations follow the language. And the choice of the language.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text/durations.hpp"
#include "text/language_choice.hpp"
#include "text/texts.hpp"

namespace {

// The numbered fields a text uses, "{0}" to "{9}".
std::set<char> fields_of(const std::string& text)
{
    std::set<char> fields;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}') fields.insert(text[i + 1]);
    return fields;
}

// Switches the language for one test and back to English after it.
struct LanguageScope {
    explicit LanguageScope(Language language) { set_language(language); }
    ~LanguageScope() { set_language(Language::English); }
};

TEST(TextTable, EveryTextHasBothLanguagesWithTheSameFields)
{
    std::set<std::string> names;
    for (int i = 0; i < static_cast<int>(TextId::count); ++i) {
        const TextId id = static_cast<TextId>(i);
        const std::string english = text_in(Language::English, id);
        const std::string portuguese = text_in(Language::BrazilianPortuguese, id);
        EXPECT_FALSE(english.empty()) << text_name(id);
        EXPECT_FALSE(portuguese.empty()) << text_name(id);
        EXPECT_EQ(fields_of(english), fields_of(portuguese)) << text_name(id) << ": the fields differ";
        // Fields are numbered from 0 without a gap, so that every value given is shown.
        const std::set<char> fields = fields_of(english);
        if (!fields.empty()) {
            EXPECT_EQ(*fields.rbegin() - '0' + 1, static_cast<int>(fields.size())) << text_name(id);
        }
        EXPECT_TRUE(names.insert(text_name(id)).second) << text_name(id);
    }
}

TEST(TextTable, FieldsAreFilledInTheFormatsOwnOrder)
{
    const struct {
        const char* format;
        std::initializer_list<std::string_view> values;
        const char* expected;
    } cases[] = {
        {"{0} of {1}", {"6.0 GB", "14.0 GB"}, "6.0 GB of 14.0 GB"},
        {"{1}, then {0}", {"first", "second"}, "second, then first"},
        {"{0} and {0}", {"x"}, "x and x"},
        {"{0} {1}", {"only one"}, "only one {1}"},  // a field without a value stays as it stands
        {"{{0} is literal", {"x"}, "{0} is literal"}, // "{{" gives "{"
        {"a value {0} with {1} braces", {"{1}", "no"}, "a value {1} with no braces"}, // values are not read again
        {"trailing {", {"x"}, "trailing {"},
        {"", {"x"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fill_fields(c.format, c.values), c.expected) << c.format;
}

TEST(TextTable, TextsNumbersAndDurationsFollowTheLanguage)
{
    EXPECT_STREQ(tr(TextId::button_play), "Play");
    EXPECT_EQ(decimal_text(6.04, 1), "6.0");
    EXPECT_EQ(time_left_text(30), "under a minute");
    EXPECT_EQ(format_duration(3725), "1 h 02 min");
    {
        LanguageScope portuguese(Language::BrazilianPortuguese);
        EXPECT_STREQ(tr(TextId::button_play), "Jogar");
        EXPECT_EQ(tr_format(TextId::count_of, {"420", "1000"}), "420 de 1000");
        EXPECT_EQ(decimal_text(6.04, 1), "6,0");
        EXPECT_EQ(decimal_text(1500.4, 0), "1500");
        EXPECT_EQ(time_left_text(30), "menos de um minuto");
        EXPECT_EQ(time_left_text(-1), "estimando...");
        EXPECT_EQ(time_left_text(125), "cerca de 2 min");
        EXPECT_EQ(format_duration(3725), "1 h 02 min");
    }
    EXPECT_STREQ(tr(TextId::button_play), "Play");
}

TEST(LanguageChoice, FromTheSwitchThenTheSystem)
{
    using Names = std::vector<std::string>;
    const struct {
        std::optional<std::string> cft_language;
        Names system;
        Language expected;
    } cases[] = {
        {std::nullopt, {}, Language::English},
        {std::nullopt, {"pt-BR"}, Language::BrazilianPortuguese},   // Windows
        {std::nullopt, {"pt-PT", "en-US"}, Language::BrazilianPortuguese}, // any Portuguese
        {std::nullopt, {"pt_BR.UTF-8"}, Language::BrazilianPortuguese},    // Linux
        {std::nullopt, {"pt"}, Language::BrazilianPortuguese},
        {std::nullopt, {"PT_br"}, Language::BrazilianPortuguese},
        {std::nullopt, {"pt@euro"}, Language::BrazilianPortuguese},
        {std::nullopt, {"en-US", "pt-BR"}, Language::English}, // the first one wanted decides
        {std::nullopt, {"ptx"}, Language::English},
        {std::nullopt, {"es_ES.UTF-8"}, Language::English},
        {std::nullopt, {"C"}, Language::English},
        {std::nullopt, {"POSIX"}, Language::English},
        {std::nullopt, {""}, Language::English},
        {"en", {"pt_BR.UTF-8"}, Language::English},
        {"pt-BR", {"en_US.UTF-8"}, Language::BrazilianPortuguese},
        {"PT-br", {}, Language::BrazilianPortuguese},
        // The switch in the forms a system writes, as LANG takes them.
        {"pt_BR", {"en_US.UTF-8"}, Language::BrazilianPortuguese},
        {"pt", {"en_US.UTF-8"}, Language::BrazilianPortuguese},
        {"pt_PT", {"en_US.UTF-8"}, Language::BrazilianPortuguese},
        {"pt-BR.UTF-8", {"en_US.UTF-8"}, Language::BrazilianPortuguese},
        {"en_US.UTF-8", {"pt_BR.UTF-8"}, Language::English},
        {"EN-gb", {"pt_BR.UTF-8"}, Language::English},
        {"english", {"pt_BR.UTF-8"}, Language::BrazilianPortuguese}, // not a language code: passed over
        {"de", {"pt_BR.UTF-8"}, Language::BrazilianPortuguese}, // a switch naming no language of ours is passed over
        {"", {"en-GB"}, Language::English},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_language(c.cft_language, c.system), c.expected)
            << (c.cft_language ? *c.cft_language : "(unset)") << " / " << (c.system.empty() ? "" : c.system.front());
    }
}

} // namespace
