/*
 * Recursive-descent parsing over a string_view: parse_test_json resets the output and hands an
 * index to parse_value, which calls itself for nested values and parse_string for keys and text.
 * The helpers share that index by reference and advance it past what they consume, so after a
 * success it stands just behind the value. A false return ends the whole parse, leaving the index
 * and the output wherever they had got to.
 */
#pragma once
// A strict little JSON reader for checking what cft-fake-build writes, independent of the code under test. It
// rejects raw control characters inside strings, so a line that it accepts was escaped correctly.

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TestJson {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    // Tells which field below holds the value; the parser leaves the others at their defaults.
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<TestJson> items;
    // Kept in the order of the text, with duplicate keys kept too; get returns the first match.
    std::vector<std::pair<std::string, TestJson>> members;

    // The member with this key, or nullptr.
    const TestJson* get(std::string_view key) const
    {
        for (const auto& [name, value] : members) {
            if (name == key) return &value;
        }
        return nullptr;
    }
};

namespace test_json_detail {

inline void skip_space(std::string_view s, std::size_t& i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
}

// Takes at most 0xFFFF, the most that four hex digits give, so three bytes are enough. For example
// 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
inline void append_utf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Expects the index on the opening quote and leaves it behind the closing one. Decoded bytes are
// appended to out, so the caller passes an empty string.
inline bool parse_string(std::string_view s, std::size_t& i, std::string& out)
{
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    while (i < s.size()) {
        // Unsigned, because where char is signed the bytes of UTF-8 text from 0x80 up would be
        // negative and fail the control character test.
        unsigned char c = static_cast<unsigned char>(s[i++]);
        if (c == '"') return true;
        if (c < 0x20) return false;
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        if (i >= s.size()) return false;
        char e = s[i++];
        switch (e) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            // Checked once here, so the loop can read four digits without testing the end again.
            if (i + 4 > s.size()) return false;
            unsigned code = 0;
            for (int k = 0; k < 4; ++k) {
                char h = s[i++];
                code <<= 4;
                if (h >= '0' && h <= '9')
                    code |= static_cast<unsigned>(h - '0');
                else if (h >= 'a' && h <= 'f')
                    code |= static_cast<unsigned>(h - 'a' + 10);
                else if (h >= 'A' && h <= 'F')
                    code |= static_cast<unsigned>(h - 'A' + 10);
                else
                    return false;
            }
            append_utf8(out, code);
            break;
        }
        default:
            return false;
        }
    }
    // The text ended before a closing quote.
    return false;
}

inline bool parse_value(std::string_view s, std::size_t& i, TestJson& out, int depth)
{
    // The outermost value has depth 0, so 33 arrays inside one another pass and a 34th fails; this
    // bounds the recursion.
    if (depth > 32) return false;
    skip_space(s, i);
    if (i >= s.size()) return false;
    char c = s[i];
    if (c == '{') {
        out.kind = TestJson::Kind::Object;
        ++i;
        skip_space(s, i);
        // The only place where an object may close without a member before it: after a comma the
        // loop demands a key, so {"a":1,} is rejected.
        if (i < s.size() && s[i] == '}') return ++i, true;
        for (;;) {
            skip_space(s, i);
            std::string key;
            if (!parse_string(s, i, key)) return false;
            skip_space(s, i);
            if (i >= s.size() || s[i++] != ':') return false;
            TestJson value;
            if (!parse_value(s, i, value, depth + 1)) return false;
            out.members.emplace_back(std::move(key), std::move(value));
            skip_space(s, i);
            if (i >= s.size()) return false;
            if (s[i] == '}') return ++i, true;
            if (s[i++] != ',') return false;
        }
    }
    if (c == '[') {
        out.kind = TestJson::Kind::Array;
        ++i;
        skip_space(s, i);
        if (i < s.size() && s[i] == ']') return ++i, true;
        for (;;) {
            TestJson value;
            if (!parse_value(s, i, value, depth + 1)) return false;
            out.items.push_back(std::move(value));
            skip_space(s, i);
            if (i >= s.size()) return false;
            if (s[i] == ']') return ++i, true;
            // A value must follow the comma; in [1,] the bracket reaches the number branch, which
            // finds no digit and fails.
            if (s[i++] != ',') return false;
        }
    }
    if (c == '"') {
        out.kind = TestJson::Kind::String;
        return parse_string(s, i, out.text);
    }
    for (std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
        // Compares only the word's length, so truex matches here and the leftover x makes the
        // caller fail. Near the end substr gives a shorter piece, which cannot match.
        if (s.substr(i, word.size()) == word) {
            i += word.size();
            out.kind = word == "null" ? TestJson::Kind::Null : TestJson::Kind::Bool;
            out.boolean = word == "true";
            return true;
        }
    }
    // JSON's number grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    std::size_t start = i;
    if (i < s.size() && s[i] == '-') ++i;
    auto digits = [&] {
        std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    // A leading zero stands alone: for 01 the value ends after the 0, and the 1 is then refused by
    // the enclosing array, object or parse_test_json.
    if (i < s.size() && s[i] == '0') {
        ++i;
    } else if (digits() == 0) {
        return false;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    out.kind = TestJson::Kind::Number;
    // Copied to a string because strtod needs a terminating null, which a string_view does not
    // promise.
    out.number = std::strtod(std::string(s.substr(start, i - start)).c_str(), nullptr);
    return true;
}

} // namespace test_json_detail

// Parses the whole text as one JSON value (surrounding white space allowed).
inline bool parse_test_json(std::string_view text, TestJson& out)
{
    // parse_value appends to text, items and members, so contents from an earlier parse would
    // otherwise mix with the new ones.
    out = TestJson{};
    std::size_t i = 0;
    if (!test_json_detail::parse_value(text, i, out, 0)) return false;
    test_json_detail::skip_space(text, i);
    // Anything left after the value fails the parse, such as a second value in {} {}.
    return i == text.size();
}
