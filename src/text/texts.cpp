/*
 * Looks up the program's texts by id and turns counts, decimals and numbered fields into finished
 * strings. An id indexes one constant table, and the language, held in a single atomic, picks the
 * column at each lookup. The formatting calls choose a row's form first, then hand it with the
 * values to fill; numbers get their marks from with_marks on the way.
 */
#include "text/texts.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>

namespace {

struct TextRow {
    const char* name;
    const char* english;    // a counted row: the form for other counts
    const char* portuguese;
    const char* english_one = nullptr; // a counted row: the form for one; null for every other row
    const char* portuguese_one = nullptr;
};

constexpr TextRow text_rows[] = {
#define CFT_TEXT(name, english, portuguese) {#name, english, portuguese},
#define CFT_COUNTED(name, english_one, english_other, portuguese_one, portuguese_other) \
    {#name, english_other, portuguese_other, english_one, portuguese_one},
#include "text/text_table.hpp"
#undef CFT_COUNTED
#undef CFT_TEXT
};
// The header's enum and this table expand the same list, so a row's position equals its TextId and
// row_of can index without a search. A differing number of rows stops the build here.
static_assert(sizeof text_rows / sizeof text_rows[0] == static_cast<std::size_t>(TextId::count));

std::atomic<Language> language{Language::English};

const TextRow& row_of(TextId id)
{
    return text_rows[static_cast<std::size_t>(id)];
}

} // namespace

void set_language(Language chosen)
{
    // Relaxed order is enough: no other data is published through this value.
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

bool is_counted(TextId id)
{
    return row_of(id).english_one != nullptr;
}

const char* counted_text_in(Language in, TextId id, int64_t count)
{
    const TextRow& row = row_of(id);
    // Only a count of exactly 1 takes the singular, so 0 and -1 get the other form, as does a row
    // that has no singular.
    if (count != 1 || row.english_one == nullptr) return text_in(in, id);
    return in == Language::BrazilianPortuguese ? row.portuguese_one : row.english_one;
}

const char* tr(TextId id)
{
    return text_in(current_language(), id);
}

const char* text_name(TextId id)
{
    return row_of(id).name;
}

namespace {

// Goes through the format once and does not scan inserted values again, so a value holding "{0}"
// stays as it is. "{{0}" gives "{0}": the pair yields one brace and the rest is copied as plain
// characters.
std::string fill(std::string_view format, const std::string_view* values, std::size_t value_count)
{
    std::string out;
    out.reserve(format.size() + 32);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
        } else if (c == '{' && i + 2 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9' &&
                   format[i + 2] == '}' && static_cast<std::size_t>(format[i + 1] - '0') < value_count) {
            out.append(values[format[i + 1] - '0']);
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string fill_fields(std::string_view format, std::initializer_list<std::string_view> values)
{
    return fill(format, values.begin(), values.size());
}

std::string tr_format(TextId id, std::initializer_list<std::string_view> values)
{
    return fill_fields(tr(id), values);
}

namespace {

struct NumberMarks {
    char decimal;
    char group;
};

NumberMarks number_marks()
{
    return current_language() == Language::BrazilianPortuguese ? NumberMarks{',', '.'} : NumberMarks{'.', ','};
}

// Digits as printed ("-1234567.5"), with the language's marks: the thousands of the whole part grouped.
std::string with_marks(std::string_view printed)
{
    const NumberMarks marks = number_marks();
    const std::size_t sign = !printed.empty() && printed[0] == '-' ? 1 : 0;
    const std::size_t point = std::min(printed.find('.'), printed.size());
    std::string out(printed.substr(0, sign));
    for (std::size_t i = sign; i < point; ++i) {
        // A mark goes where the whole digits still to come are a multiple of three. In
        // "-1234567.5" point is 8, so marks fall before i = 2 and i = 5; i > sign keeps "123456"
        // from starting with one.
        if (i > sign && (point - i) % 3 == 0) out.push_back(marks.group);
        out.push_back(printed[i]);
    }
    if (point < printed.size()) {
        out.push_back(marks.decimal);
        out.append(printed.substr(point + 1));
    }
    return out;
}

} // namespace

std::string count_text(int64_t count)
{
    return with_marks(std::to_string(count));
}

std::string tr_count(TextId id, int64_t count, std::initializer_list<std::string_view> values)
{
    const std::string counted = count_text(count);
    // The views point into counted, which must live until fill returns. Ten slots match the single
    // digit fill reads in a field; values beyond the ninth are dropped.
    std::string_view fields[10] = {counted};
    std::size_t n = 1;
    for (const std::string_view value : values)
        if (n < std::size(fields)) fields[n++] = value;
    return fill(counted_text_in(current_language(), id, count), fields, n);
}

std::string tr_form(TextId id, int64_t count, std::initializer_list<std::string_view> values)
{
    return fill(counted_text_in(current_language(), id, count), values.begin(), values.size());
}

std::string decimal_text(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return with_marks(text);
}

DecimalPair distinct_decimal_texts(double first, double second, int decimals)
{
    constexpr int most_decimals = 15;
    DecimalPair texts{decimal_text(first, decimals), decimal_text(second, decimals)};
    // From 0 decimals, 4.0 and 3.96 give "4" twice, then "4.0" twice, then "4.00" and "3.96". The
    // cap ends the loop for values that still print alike.
    while (first != second && texts.first == texts.second && decimals < most_decimals) {
        ++decimals;
        texts = {decimal_text(first, decimals), decimal_text(second, decimals)};
    }
    return texts;
}
