#pragma once
// A small, permissive JSON reader for one line of the build events file. It reads exactly one value and leaves the
// cursor after it; what follows is the caller's business. Not a validator: see json.cpp for the accepted forms.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class JsonKind : int32_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

struct JsonValue {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // First member with exactly this key; the shared Null when there is none or this is not an Object.
    const JsonValue& member(const char* key) const;

    // Declared here and defaulted below, once the type is complete: clang with libstdc++ cannot otherwise
    // instantiate std::pair<std::string, JsonValue> inside JsonValue's own implicit members.
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();
};

inline JsonValue::JsonValue() = default;
inline JsonValue::JsonValue(const JsonValue&) = default;
inline JsonValue::JsonValue(JsonValue&&) noexcept = default;
inline JsonValue& JsonValue::operator=(const JsonValue&) = default;
inline JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
inline JsonValue::~JsonValue() = default;

// Deeper nesting than this fails the parse instead of exhausting the stack (events nest three levels).
inline constexpr int json_max_depth = 64;

// Parses one value from [cursor, end) into out (a fresh value). On success the cursor is just after the value.
// On failure returns false; out and cursor are then unspecified.
bool parse_json_value(const char*& cursor, const char* end, JsonValue& out);

// Pieces of the same reader for callers that walk a known shape themselves instead of building the whole tree (the
// events file). depth is the number of containers around the value at the cursor, so that json_max_depth counts
// from the start of the line.
bool parse_json_value(const char*& cursor, const char* end, JsonValue& out, int depth);
// A literal or number right at the cursor (no whitespace skipped), read as parse_json_value reads a value that
// starts with no quote or bracket.
bool read_json_scalar(const char*& cursor, const char* end, JsonValue& out);
// Reads past one value exactly as parse_json_value would (same success and, on success, the same cursor), without
// building it.
bool skip_json_value(const char*& cursor, const char* end, int depth);
// Steps over the whitespace the reader skips: space, tab, line feed and carriage return. Inline: it runs between
// every two tokens.
inline void skip_json_whitespace(const char*& cursor, const char* end)
{
    while (cursor != end && (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r')) ++cursor;
}
// The one walk of a container's grammar, the cursor on its '[' or '{': for an object each member's key, read by
// read_key(cursor, end) with the cursor on the key's opening quote, and its ':'; then each value, read by
// read_value(cursor, end) with the cursor just after the separator (the reader skips whitespace itself); ',' between
// them, up to the matching close. On success the cursor is just after the close.
template <class ReadKey, class ReadValue>
bool walk_json_container(const char*& cursor, const char* end, ReadKey&& read_key, ReadValue&& read_value)
{
    const bool object = *cursor == '{';
    const char close = object ? '}' : ']';
    ++cursor;
    skip_json_whitespace(cursor, end);
    if (cursor != end && *cursor == close) {
        ++cursor;
        return true;
    }
    for (;;) {
        if (object) {
            skip_json_whitespace(cursor, end);
            if (!read_key(cursor, end)) return false;
            skip_json_whitespace(cursor, end);
            if (cursor == end || *cursor != ':') return false;
            ++cursor;
        }
        if (!read_value(cursor, end)) return false;
        skip_json_whitespace(cursor, end);
        if (cursor == end) return false;
        const char c = *cursor++;
        if (c == close) return true;
        if (c != ',') return false;
    }
}
// An array's walk: it has no keys.
template <class ReadValue> bool walk_json_array(const char*& cursor, const char* end, ReadValue&& read_value)
{
    return walk_json_container(cursor, end, [](const char*&, const char*) { return false; }, read_value);
}
// One string, the cursor on its opening quote: a view of the input when it holds no escape, else of its decoding in
// storage. Object keys are read the same way.
bool read_json_string(const char*& cursor, const char* end, std::string& storage, std::string_view& text);
