#pragma once
// Every text the program shows, in every language it speaks: the table is progress/text_table.hpp, one row per text
// with a name and one column per language. Texts with values are formats with numbered fields ("{0}", "{1}"), so a
// translation can put the values in its own order.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum class Language { English, BrazilianPortuguese };

enum class TextId {
#define CFT_TEXT(name, english, portuguese) name,
#define CFT_COUNTED(name, english_one, english_other, portuguese_one, portuguese_other) name,
#include "text/text_table.hpp"
#undef CFT_COUNTED
#undef CFT_TEXT
    count
};

// The language of every text from now on; set once at start, before the first frame (tests switch it).
void set_language(Language language);
Language current_language();

// The text in the current language, or in the language given. A counted row gives its form for other counts.
const char* tr(TextId id);
const char* text_in(Language language, TextId id);

// A counted row has a form for one and one for other counts; which one a count takes in a language ("1 DLC", "2 DLCs";
// "0 DLCs" in both: Brazilian usage puts zero in the plural too).
bool is_counted(TextId id);
const char* counted_text_in(Language language, TextId id, int64_t count);

// A count as the current language writes it, grouped by thousands: "1,234,567" in English, "1.234.567" in Portuguese.
std::string count_text(int64_t count);

// A counted row in the form its count takes, the count as field {0} and the values as {1}, {2}...
std::string tr_count(TextId id, int64_t count, std::initializer_list<std::string_view> values = {});
// A counted row in the form a count takes that the text does not show (the items of a list): values from {0}.
std::string tr_form(TextId id, int64_t count, std::initializer_list<std::string_view> values);
// The row's name, for tests and for a missing translation's report.
const char* text_name(TextId id);

// The text with its numbered fields replaced by the values ("{0}" by the first); a field without a value is left as
// it stands and "{{" gives "{".
std::string tr_format(TextId id, std::initializer_list<std::string_view> values);
std::string fill_fields(std::string_view format, std::initializer_list<std::string_view> values);

// A number with the given decimals, the current language's decimal mark and its thousands grouped ("9,664.5" in
// English, "9.664,5" in Portuguese).
std::string decimal_text(double value, int decimals);

// Two numbers shown side by side ("4 MB of 4 MB"): with the given decimals, or with as many more as it takes for
// their texts to differ when the values do (up to the precision a double holds).
struct DecimalPair {
    std::string first;
    std::string second;
};
DecimalPair distinct_decimal_texts(double first, double second, int decimals);
