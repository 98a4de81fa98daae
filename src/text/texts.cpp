/*
 * Expands the text table into an array with one row per TextId, so a lookup is a plain array index
 * followed by a choice of column. The current language is one shared value that tr, tr_format and
 * decimal_text read at each call, so a switch shows in the next text asked for. Strings already
 * built keep the language they were made in.
 */
#include "text/texts.hpp"

#include <atomic>
#include <cstdio>

namespace {

struct TextRow {
    const char* name;
    const char* english;
    const char* portuguese;
};

constexpr TextRow text_rows[] = {
#define CFT_TEXT(name, english, portuguese) {#name, english, portuguese},
#include "text/text_table.hpp"
#undef CFT_TEXT
};
// TextId::count is an enumerator, not a text: it equals the number of rows and must not be passed
// to a lookup.
static_assert(sizeof text_rows / sizeof text_rows[0] == static_cast<std::size_t>(TextId::count));

// Relaxed access is enough because no other data is published through this value.
std::atomic<Language> language{Language::English};

const TextRow& row_of(TextId id)
{
    return text_rows[static_cast<std::size_t>(id)];
}

} // namespace

void set_language(Language chosen)
{
    language.store(chosen, std::memory_order_relaxed);
}

Language current_language()
{
    return language.load(std::memory_order_relaxed);
}

const char* text_in(Language in, TextId id)
{
    const TextRow& row = row_of(id);
    return in == Language::BrazilianPortuguese ? row.portuguese : row.english;
}

const char* tr(TextId id)
{
    return text_in(current_language(), id);
}

const char* text_name(TextId id)
{
    return row_of(id).name;
}

std::string fill_fields(std::string_view format, std::initializer_list<std::string_view> values)
{
    std::string out;
    out.reserve(format.size() + 32);
    // Values are appended without being scanned again: "{0} of {1}" with "{1}" and "5" gives "{1}
    // of 5".
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
        } else if (c == '{' && i + 2 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9' &&
                   format[i + 2] == '}' && static_cast<std::size_t>(format[i + 1] - '0') < values.size()) {
            out.append(values.begin()[format[i + 1] - '0']);
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string tr_format(TextId id, std::initializer_list<std::string_view> values)
{
    return fill_fields(tr(id), values);
}

std::string decimal_text(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out(text);
    if (current_language() == Language::BrazilianPortuguese) {
        for (char& c : out)
            if (c == '.') c = ',';
    }
    return out;
}

DecimalPair distinct_decimal_texts(double first, double second, int decimals)
{
    constexpr int most_decimals = 15;
    DecimalPair texts{decimal_text(first, decimals), decimal_text(second, decimals)};
    // With one decimal, 3.96 and 4 both print "4.0", so a second decimal gives "3.96" and "4.00".
    // The cap ends the loop when the texts never differ.
    while (first != second && texts.first == texts.second && decimals < most_decimals) {
        ++decimals;
        texts = {decimal_text(first, decimals), decimal_text(second, decimals)};
    }
    return texts;
}
