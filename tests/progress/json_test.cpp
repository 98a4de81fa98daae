// The permissive JSON reader: what it accepts, what it yields and where it leaves the cursor.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "progress/json.hpp"

namespace {

// One unambiguous line for a whole value tree, so that a case states its expected result in one string.
// Strings show printable ASCII as is and every other byte as \xHH.
std::string describe(const JsonValue& v)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when JsonKind grows; a value outside the handled kinds falls through to the "?" at the
    // end.
    switch (v.kind) {
    case JsonKind::Null:
        return "null";
    case JsonKind::Bool:
        return v.boolean ? "true" : "false";
    case JsonKind::Number: {
        // Seventeen significant digits identify a double uniquely, so two different finite numbers
        // cannot share one text. It also means that decimal input may come back longer:
        // 1734100000.123 prints as 1734100000.1229999. The longest output, with sign, point and a
        // three-digit exponent, takes 24 characters and fits easily.
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v.number);
        return text;
    }
    case JsonKind::String: {
        std::string out = "\"";
        for (const char c : v.text) {
            // Where char is signed, the byte 0xC3 is a negative number, and %02X would print it
            // widened as FFFFFFC3. Going through unsigned char keeps the range test and the two
            // hex digits right.
            const auto byte = static_cast<unsigned char>(c);
            // Quote and backslash take the hex form too, although they are printable. A quote
            // inside the output therefore always delimits a string, and a backslash always begins
            // a \xHH group.
            if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
                out += c;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                out += hex;
            }
        }
        return out + "\"";
    }
    case JsonKind::Array: {
        std::string out = "[";
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            if (i) out += ',';
            out += describe(v.items[i]);
        }
        return out + "]";
    }
    case JsonKind::Object: {
        std::string out = "{";
        // Members are walked in stored order and without merging, so the text shows both the order
        // of the keys and any duplicates. Each key is wrapped in a string value to get the same
        // quoting and escaping as other text.
        for (std::size_t i = 0; i < v.members.size(); ++i) {
            JsonValue key;
            key.kind = JsonKind::String;
            key.text = v.members[i].first;
            if (i) out += ',';
            out += describe(key);
            out += ':';
            out += describe(v.members[i].second);
        }
        return out + "}";
    }
    }
    return "?";
}

// Result of one parse. When ok is false, value and consumed hold whatever the reader left behind,
// so the tests look at them only after a success.
struct Parsed {
    bool ok = false;
    JsonValue value;
    std::size_t consumed = 0;
};

// Parses from a copy that ends exactly where the input ends, so that a read past the range shows under ASan.
Parsed parse(const std::string& input)
{
    // A std::string keeps a NUL behind its last character, which would hide a read one byte too
    // far. The vector's elements end with the last input byte, and for empty input begin and end
    // are equal.
    const std::vector<char> bytes(input.begin(), input.end());
    const char* begin = bytes.data();
    const char* cursor = begin;
    Parsed result;
    result.ok = parse_json_value(cursor, begin + bytes.size(), result.value);
    result.consumed = static_cast<std::size_t>(cursor - begin);
    return result;
}

// One row of the table. A row for rejected input stops after ok, because the test returns before
// it looks at expected or consumed; a row for accepted input has to give all five fields.
struct JsonCase {
    const char* name;
    std::string input;
    bool ok;
    std::string expected = ""; // describe() of the value
    std::size_t consumed = 0;  // where the cursor stops
};

// googletest finds this overload through the argument's namespace when it prints a test parameter,
// so a row is reported by its name instead of as a dump of its bytes.
void PrintTo(const JsonCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both strings must be defined above json_cases: namespace-scope objects in one source file are
// initialised from top to bottom, and the table copies them while it is being built. The first is
// 128 bytes long, which is also the expected cursor position.
const std::string nested_64 = std::string(64, '[') + std::string(64, ']');
const std::string nested_65 = std::string(65, '[') + std::string(65, ']');

// Each row runs through both parameterised tests below. Whitespace before a value counts as
// consumed and whitespace after it does not, so " 42 " stops at 3. Names become part of the test
// names, so they must be unique and made of ASCII letters, digits and underscores. For the highest
// surrogate pair the formula gives 0xDBFF * 1024 + 0xDFFF - 0x35FDC00 = 0x10FFFF, the last code
// point.
const std::vector<JsonCase> json_cases = {
    // Nothing to read.
    {"empty", "", false},
    {"only_whitespace", " \t\r\n ", false},
    {"other_whitespace_is_not_skipped", "\v[]", false},

    // Containers.
    {"empty_object", "{}", true, "{}", 2},
    {"empty_object_spaced", "{ \t\r\n}", true, "{}", 6},
    {"empty_array", "[]", true, "[]", 2},
    {"empty_array_spaced", "[ \n ]", true, "[]", 5},
    {"nested_event", R"( {"type":"start","steps":[{"id":"a","label":"A"},{}],"n":null} )", true,
     R"({"type":"start","steps":[{"id":"a","label":"A"},{}],"n":null})", 62},
    {"whitespace_everywhere", "{ \"a\" :\t[ 1 ,\r\n2 ] , \"b\" : true }", true, R"({"a":[1,2],"b":true})", 33},
    {"duplicate_keys_all_kept", R"({"a":1,"a":2})", true, R"({"a":1,"a":2})", 13},
    {"rest_after_value_not_examined", "{}x", true, "{}", 2},
    {"rest_after_array_not_examined", "[1]]", true, "[1]", 3},
    {"array_trailing_comma", "[1,]", false},
    {"array_leading_comma", "[,1]", false},
    {"array_missing_comma", "[1 2]", false},
    {"array_unclosed", "[1", false},
    {"array_only_opening", "[", false},
    {"object_trailing_comma", R"({"a":1,})", false},
    {"object_key_without_colon", R"({"a" 1})", false},
    {"object_unquoted_key", "{a:1}", false},
    {"object_single_quoted_key", "{'a':1}", false},
    {"object_missing_value", R"({"a":})", false},
    {"object_unclosed", R"({"a":1)", false},
    {"object_bad_separator", R"({"a":1;"b":2})", false},
    {"object_key_unterminated", R"({"a)", false},

    // Literals match by their bytes alone.
    {"tru", "tru", false},
    {"true", "true", true, "true", 4},
    {"true_then_letter", "truex", true, "true", 4},
    {"false", "false", true, "false", 5},
    {"fals", "fals", false},
    {"null", "null", true, "null", 4},
    {"null_then_letter", "nullify", true, "null", 4},
    {"bare_word", "hello", false},

    // Strings.
    {"unterminated_string", "\"abc", false},
    {"lone_backslash_at_end", "\"abc\\", false},
    {"simple_escapes", R"("\b\f\n\r\t")", true, R"("\x08\x0C\x0A\x0D\x09")", 12},
    {"escaped_quote_backslash_slash", R"("\"\\\/")", true, R"("\x22\x5C/")", 8},
    {"unknown_escape_yields_byte", R"("\q")", true, R"("q")", 4},
    {"raw_control_and_high_bytes_pass", "\"\x01\xFF\xC3\"", true, R"("\x01\xFF\xC3")", 5},
    {"escape_e_acute", R"("\u00e9")", true, R"("\xC3\xA9")", 8},
    {"escape_upper_hex", R"("\u00E9")", true, R"("\xC3\xA9")", 8},
    {"escape_nul", R"("a\u0000b")", true, R"("a\x00b")", 10},
    {"escape_ascii", R"("\u0041")", true, R"("A")", 8},
    {"escape_two_byte_top", R"("\u07FF")", true, R"("\xDF\xBF")", 8},
    {"escape_three_byte_bottom", R"("\u0800")", true, R"("\xE0\xA0\x80")", 8},
    {"surrogate_pair", R"("\uD83D\uDE00")", true, R"("\xF0\x9F\x98\x80")", 14},
    {"high_surrogate_alone", R"("\uD83D")", true, R"("\xED\xA0\xBD")", 8},
    {"high_surrogate_then_text", R"("\uD83Dab")", true, R"("\xED\xA0\xBDab")", 10},
    {"lone_low_surrogate", R"("\uDC00")", true, R"("\xED\xB0\x80")", 8},
    // The pair formula applies to any second unit: 0xD800 * 1024 + 0x41 - 0x35FDC00 = 0x2441.
    {"high_surrogate_with_non_low_second", R"("\uD800\u0041")", true, R"("\xE2\x91\x81")", 14},
    {"highest_pair", R"("\uDBFF\uDFFF")", true, R"("\xF4\x8F\xBF\xBF")", 14},
    {"escape_bad_digit", R"("\u12G4")", false},
    {"escape_two_digits_then_end", "\"\\u12", false},
    {"second_escape_bad_digit", R"("\uD83D\uZZZZ")", false},

    // Numbers: whatever prefix strtod takes.
    {"integer_with_spaces", " 42 ", true, "42", 3},
    {"negative_exponent", "-0.5e1", true, "-5", 6},
    {"hexadecimal", "0x10", true, "16", 4},
    {"hex_float", "0x1p4", true, "16", 5},
    {"plus_sign", "+1", true, "1", 2},
    {"leading_zeros", "007", true, "7", 3},
    {"trailing_point", "1.", true, "1", 2},
    {"leading_point", ".5", true, "0.5", 2},
    {"negative_leading_point", "-.25", true, "-0.25", 4},
    {"negative_zero", "-0", true, "-0", 2},
    {"exponent_without_digits", "1e", true, "1", 1},
    {"exponent_sign_without_digits", "2E+x", true, "2", 1},
    {"upper_exponent", "1E2", true, "100", 3},
    {"timestamp", "1734100000.123", true, "1734100000.1229999", 14},
    {"many_digits", "12345678901234567890123", true, "1.2345678901234568e+22", 23},
    {"tiny", "1e-300", true, "1e-300", 6},
    {"overflow_is_infinity", "1e999", true, "inf", 5},
    {"negative_overflow", "-1e999", true, "-inf", 6},
    {"infinity_spelling", "-Infinity", true, "-inf", 9},
    {"nan_spelling", "nan", true, "nan", 3},
    {"lone_minus", "-", false},
    {"lone_plus", "+", false},
    {"lone_point", ".", false},
    // The decimal point is a full stop whatever the user's locale; a comma ends the number.
    {"decimal_point", "0.25", true, "0.25", 4},
    {"comma_is_no_decimal_point", "1,5", true, "1", 1},
    {"number_then_bracket", "3]", true, "3", 1},

    // Nesting is bounded instead of recursing without end.
    {"nesting_at_limit", nested_64, true, nested_64, nested_64.size()},
    {"nesting_over_limit", nested_65, false},
    {"nested_objects_over_limit",
     [] {
         // The text is balanced, with 65 opening and 65 closing braces around the 1, so depth is
         // the one reason left for rejecting it.
         std::string s;
         for (int i = 0; i < 65; ++i) s += "{\"a\":";
         return s + "1" + std::string(65, '}');
     }(),
     false},
    {"hostile_depth", std::string(1000000, '['), false},
};

class JsonCaseTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonCaseTest, ParsesAsExpected)
{
    const JsonCase& c = GetParam();
    const Parsed result = parse(c.input);
    ASSERT_EQ(result.ok, c.ok);
    // A rejected input promises nothing about the value or the cursor, so neither is compared.
    if (!c.ok) return;
    // Comparing text instead of numbers lets the table check what == cannot: "-0" differs from
    // "0", and "nan" equals "nan".
    EXPECT_EQ(describe(result.value), c.expected);
    EXPECT_EQ(result.consumed, c.consumed);
}

// The pieces that walk a line without building it must take every input exactly as the full parse does.
TEST_P(JsonCaseTest, SkippingAndStringViewsAgreeWithParsing)
{
    const JsonCase& c = GetParam();
    const std::vector<char> bytes(c.input.begin(), c.input.end());
    const char* end = bytes.data() + bytes.size();

    const char* cursor = bytes.data();
    ASSERT_EQ(skip_json_value(cursor, end, 0), c.ok);
    if (c.ok) {
        EXPECT_EQ(static_cast<std::size_t>(cursor - bytes.data()), c.consumed);
    }

    // read_json_string is tried only where the very first byte is a quote. The outcome of the full
    // parse, rather than the row's own fields, is the measure, so that the decoded bytes can be
    // compared as well.
    if (!c.input.empty() && c.input[0] == '"') {
        const Parsed parsed = parse(c.input);
        std::string storage;
        // The view owns no bytes. The input copy and storage are both declared so that they
        // outlive the comparison, whichever of them the text lies in.
        std::string_view text;
        cursor = bytes.data();
        ASSERT_EQ(read_json_string(cursor, end, storage, text), parsed.ok);
        if (parsed.ok) {
            EXPECT_EQ(text, parsed.value.text);
            EXPECT_EQ(static_cast<std::size_t>(cursor - bytes.data()), parsed.consumed);
        }
    }
}

TEST(JsonDepth, LimitCountsTheContainersAroundTheCursor)
{
    const std::string nested = std::string(10, '[') + std::string(10, ']');
    // The rows above put the limit at 64, which makes these depths 0, 54, 55 and 64. With ten more
    // containers, 54 reaches exactly 64 and still fits, while 55 would reach 65 and is the first
    // to fail.
    for (const int depth : {0, json_max_depth - 10, json_max_depth - 9, json_max_depth}) {
        const bool fits = depth + 10 <= json_max_depth;
        const char* cursor = nested.data();
        JsonValue value;
        EXPECT_EQ(parse_json_value(cursor, nested.data() + nested.size(), value, depth), fits) << depth;
        // The parse has moved the cursor, so the skip needs its own start at the first bracket.
        cursor = nested.data();
        EXPECT_EQ(skip_json_value(cursor, nested.data() + nested.size(), depth), fits) << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonCaseTest, ::testing::ValuesIn(json_cases),
                         [](const ::testing::TestParamInfo<JsonCase>& p) { return std::string(p.param.name); });

// Of 70 digits the reader takes 64 and leaves six. The value must be that of the 64-digit prefix,
// which is a million times smaller than the whole numeral.
TEST(JsonNumber, LongNumberIsCutAfter64Bytes)
{
    const std::string digits(70, '7');
    const Parsed bare = parse(digits);
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(bare.consumed, 64u);
    EXPECT_EQ(bare.value.number, std::strtod(digits.substr(0, 64).c_str(), nullptr));
    // The rest stays under the cursor, where an enclosing array finds no comma or bracket.
    EXPECT_FALSE(parse(std::string("[") + digits + "]").ok);
    // With 63 digits the number ends by itself before the cut, and the closing bracket is found
    // where the array expects it.
    EXPECT_TRUE(parse(std::string("[") + digits.substr(0, 63) + "]").ok);
}

// The reader must agree with strtod on every prefix, whichever way it gets there.
TEST(JsonNumber, AgreesWithStrtodOnRandomNumerals)
{
    // The seed is fixed and the raw generator output is reduced with %, because the standard
    // specifies the sequence of mt19937 but not the algorithms of its distributions. A failing
    // numeral therefore comes up again on each platform.
    std::mt19937 rng(20240613);
    auto pick = [&](const char* alphabet) { return alphabet[rng() % std::strlen(alphabet)]; };
    // The length runs from 0 to most, so parts may be missing and forms such as ".", "1." and "1e"
    // appear. About 40 percent of the digits are zeros (1/3 + 2/3 * 1/10), which gives many
    // leading and trailing zeros.
    auto digits = [&](unsigned most) {
        std::string s(rng() % (most + 1), '0');
        for (char& c : s) c = rng() % 3 == 0 ? '0' : pick("0123456789");
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        if (rng() % 3 == 0) s += pick("-+");
        // Mostly up to 18 digits, sometimes up to 40. With the longest fraction, exponent and tail
        // a numeral reaches 80 bytes, so the 64-byte cut is exercised here too.
        s += digits(rng() % 4 == 0 ? 40 : 18);
        if (rng() % 2) {
            s += '.';
            s += digits(rng() % 4 == 0 ? 30 : 12);
        }
        if (rng() % 3 == 0) {
            s += pick("eE");
            if (rng() % 2) s += pick("+-");
            s += digits(rng() % 5 == 0 ? 5 : 3);
        }
        // Half of the numerals get one more byte, which may continue the number, as 9 does, or
        // leave an unfinished piece behind: for "0x" strtod takes just the 0.
        if (rng() % 2) s += pick(".eE+-x] ,9");

        const Parsed ours = parse(s);
        // strtod needs a terminated string. The buffer is zeroed and one byte longer than the 64
        // that can be copied, so a NUL always follows the numeral.
        char buffer[65] = {};
        std::memcpy(buffer, s.data(), s.size() < 64 ? s.size() : 64);
        char* stop = buffer;
        const double expected = std::strtod(buffer, &stop);
        const std::size_t expected_consumed = static_cast<std::size_t>(stop - buffer);

        // When strtod converts nothing it leaves stop at the start of the buffer, and a consumed
        // length of 0 therefore stands for a rejected input.
        ASSERT_EQ(ours.ok, expected_consumed > 0) << s;
        if (!ours.ok) continue;
        ASSERT_EQ(ours.value.kind, JsonKind::Number) << s;
        ASSERT_EQ(ours.consumed, expected_consumed) << s;
        // Comparing the bytes demands the same rounding down to the last bit and tells -0 from 0,
        // which == would treat as equal.
        ASSERT_EQ(std::memcmp(&ours.value.number, &expected, sizeof expected), 0)
            << s << ": " << ours.value.number << " != " << expected;
    }
}

// The tree keeps both "a" members, as the table shows; the choice of the first one is made by the
// lookup.
TEST(JsonMember, FirstOfDuplicateKeysWins)
{
    const Parsed p = parse(R"({"a":1,"b":"x","a":2})");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.value.member("a").number, 1.0);
    EXPECT_EQ(p.value.member("b").text, "x");
}

TEST(JsonMember, KeysMatchExactBytes)
{
    const Parsed p = parse(R"({"ab":1,"A":2,"b\u0000c":3})");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.value.member("a").kind, JsonKind::Null);   // neither a prefix of "ab" nor "A": case-sensitive
    EXPECT_EQ(p.value.member("abc").kind, JsonKind::Null); // nor a longer key
    EXPECT_EQ(p.value.member("b").kind, JsonKind::Null);   // the key with a NUL byte is longer than "b"
    EXPECT_EQ(p.value.member("A").number, 2.0);
    EXPECT_EQ(p.value.member("ab").number, 1.0);
}

TEST(JsonMember, AbsentAndNonObjectGiveTheOneSharedNull)
{
    const Parsed object = parse(R"({"a":{"b":1}})");
    ASSERT_TRUE(object.ok);
    // Bound as a reference because the address matters below: lookups in other documents must
    // return this same object, so it cannot belong to the tree that was searched.
    const JsonValue& shared = object.value.member("missing");
    EXPECT_EQ(shared.kind, JsonKind::Null);
    EXPECT_TRUE(shared.items.empty());
    EXPECT_TRUE(shared.members.empty());
    // Chained lookups through absent keys end on the same value.
    EXPECT_EQ(&object.value.member("x").member("y").member("z"), &shared);
    // Here the chain goes through present keys first: "a" is an object and "b" is the number 1,
    // and asking a number for a member ends at the shared null.
    EXPECT_EQ(&object.value.member("a").member("b").member("c"), &shared);

    for (const char* input : {"[1,2]", "\"text\"", "42", "true", "null"}) {
        const Parsed p = parse(input);
        ASSERT_TRUE(p.ok) << input;
        EXPECT_EQ(&p.value.member(""), &shared) << input;
        EXPECT_EQ(&p.value.member("a"), &shared) << input;
    }
}

// A failed child must not leave anything behind for the next value that is read.
TEST(JsonParse, FailureLeavesNoTraceInLaterParses)
{
    // Both inputs break off inside nested containers, after some children have been read
    // completely. Each parse gets a fresh result, so anything left over could only come from
    // inside the reader.
    EXPECT_FALSE(parse(R"({"a":[1,2,{"b":[3,)").ok);
    EXPECT_FALSE(parse(R"([[1,2],[3,)").ok);
    const Parsed p = parse(R"({"c":[4],"d":{"e":5}})");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(describe(p.value), R"({"c":[4],"d":{"e":5}})");
}

TEST(JsonParse, ReadsConsecutiveValuesFromOneRange)
{
    const std::string input = R"({"a":1} [true] "s")";
    const char* cursor = input.data();
    const char* end = cursor + input.size();
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // The cursor is kept between rounds while the value is new each time. It stops at 7, 14
        // and 18; each following read skips the space in front of its value, and the fourth finds
        // the range used up.
        JsonValue v;
        ASSERT_TRUE(parse_json_value(cursor, end, v));
        seen.push_back(describe(v));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{R"({"a":1})", "[true]", R"("s")"}));
    JsonValue last;
    EXPECT_FALSE(parse_json_value(cursor, end, last));
}

} // namespace
