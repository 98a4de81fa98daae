#pragma once
// Every text the program shows, in every language it speaks: the table is progress/text_table.hpp, one row per text
// with a name and one column per language. Texts with values are formats with numbered fields ("{0}", "{1}"), so a
// translation can put the values in its own order.

#include <initializer_list>
#include <string>
#include <string_view>

enum class Language { English, BrazilianPortuguese };

enum class TextId {
#define CFT_TEXT(name, english, portuguese) name,
#include "text/text_table.hpp"
#undef CFT_TEXT
    count
};

// The language of every text from now on; set once at start, before the first frame (tests switch it).
void set_language(Language language);
Language current_language();

// The text in the current language, or in the language given.
const char* tr(TextId id);
const char* text_in(Language language, TextId id);
// The row's name, for tests and for a missing translation's report.
const char* text_name(TextId id);

// The text with its numbered fields replaced by the values ("{0}" by the first); a field without a value is left as
// it stands and "{{" gives "{".
std::string tr_format(TextId id, std::initializer_list<std::string_view> values);
std::string fill_fields(std::string_view format, std::initializer_list<std::string_view> values);

// A number with the given decimals and the current language's decimal mark ("6.0" in English, "6,0" in Portuguese).
std::string decimal_text(double value, int decimals);

// Two numbers shown side by side ("4 MB of 4 MB"): with the given decimals, or with as many more as it takes for
// their texts to differ when the values do (up to the precision a double holds).
struct DecimalPair {
    std::string first;
    std::string second;
};
DecimalPair distinct_decimal_texts(double first, double second, int decimals);
