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
        // A counted row's form for one has the fields of its form for other counts.
        for (const Language language : {Language::English, Language::BrazilianPortuguese}) {
            EXPECT_EQ(fields_of(counted_text_in(language, id, 1)), fields_of(english)) << text_name(id);
        }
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
        {"{0} of {1}", {"6.0\u00A0GB", "14.0\u00A0GB"}, "6.0\u00A0GB of 14.0\u00A0GB"},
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
    EXPECT_EQ(format_duration(3725), "1\u00A0h\u00A002\u00A0min");
    {
        LanguageScope portuguese(Language::BrazilianPortuguese);
        EXPECT_STREQ(tr(TextId::button_play), "Jogar");
        EXPECT_EQ(tr_format(TextId::count_of, {"420", "1000"}), "420 de 1000");
        EXPECT_EQ(decimal_text(6.04, 1), "6,0");
        EXPECT_EQ(decimal_text(1500.4, 0), "1.500");
        EXPECT_EQ(time_left_text(30), "menos de um minuto");
        EXPECT_EQ(time_left_text(-1), "calculando...");
        EXPECT_EQ(time_left_text(125), "cerca de 2\u00A0min");
        EXPECT_EQ(format_duration(3725), "1\u00A0h\u00A002\u00A0min");
    }
    EXPECT_STREQ(tr(TextId::button_play), "Play");
}

// Counts and numbers as each language writes them: grouped by thousands, a counted row in its form for the count.
TEST(TextTable, CountsTakeTheFormAndTheGroupingOfTheLanguage)
{
    const struct {
        int64_t count;
        const char* english_number;
        const char* portuguese_number;
        const char* english_dlcs;
        const char* portuguese_dlcs;
    } cases[] = {
        {0, "0", "0", "0 DLCs found", "0 DLCs encontradas"},
        {1, "1", "1", "1 DLC found", "1 DLC encontrada"},
        {2, "2", "2", "2 DLCs found", "2 DLCs encontradas"},
        {999, "999", "999", "999 DLCs found", "999 DLCs encontradas"},
        {1000, "1,000", "1.000", "1,000 DLCs found", "1.000 DLCs encontradas"},
        {1234567, "1,234,567", "1.234.567", "1,234,567 DLCs found", "1.234.567 DLCs encontradas"},
        {-1234, "-1,234", "-1.234", "-1,234 DLCs found", "-1.234 DLCs encontradas"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(count_text(c.count), c.english_number);
        EXPECT_EQ(tr_count(TextId::verdict_dlcs, c.count), c.english_dlcs);
        const LanguageScope portuguese(Language::BrazilianPortuguese);
        EXPECT_EQ(count_text(c.count), c.portuguese_number);
        EXPECT_EQ(tr_count(TextId::verdict_dlcs, c.count), c.portuguese_dlcs);
    }
    EXPECT_EQ(tr_count(TextId::rail_earlier, 1), "1 earlier");
    EXPECT_EQ(tr_count(TextId::check_match, 1), "checked, its 1 content matches");
    EXPECT_EQ(tr_form(TextId::still_needed, 1, {"the base game"}), "Still needed: the base game.");
    EXPECT_EQ(decimal_text(9664.04, 0), "9,664");
    EXPECT_EQ(decimal_text(1234567.25, 2), "1,234,567.25");
    EXPECT_EQ(decimal_text(-0.5, 1), "-0.5");
    {
        const LanguageScope portuguese(Language::BrazilianPortuguese);
        EXPECT_EQ(tr_count(TextId::rail_earlier, 1), "1 anterior");
        EXPECT_EQ(tr_count(TextId::rail_earlier, 2), "2 anteriores");
        EXPECT_EQ(tr_count(TextId::searching, 1), "Procurando... 1 pacote lido até agora.");
        EXPECT_EQ(tr_count(TextId::searching, 1234), "Procurando... 1.234 pacotes lidos até agora.");
        EXPECT_EQ(tr_form(TextId::still_needed, 1, {"o jogo base"}), "Ainda falta: o jogo base.");
        EXPECT_EQ(tr_form(TextId::still_needed, 2, {"o jogo base, seu prod.keys"}),
                  "Ainda faltam: o jogo base, seu prod.keys.");
        EXPECT_EQ(decimal_text(9664.04, 0), "9.664");
        EXPECT_EQ(decimal_text(1234567.25, 2), "1.234.567,25");
    }
    // A row that is not counted reads the same for any count.
    EXPECT_FALSE(is_counted(TextId::button_play));
    EXPECT_STREQ(counted_text_in(Language::English, TextId::button_play, 1), "Play");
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
