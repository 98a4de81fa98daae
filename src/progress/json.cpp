// The permissive JSON reader behind the events file.
//
// In this file, in order: the scratch stacks that gather a container's children; strings (escapes, UTF-8, the fast
// search for a quote); numbers and literals; the tree reader (parse_value, with read_array and read_object); the
// skipping reader (skip_value), which walks the same grammar through walk_json_container without building; the
// public entry points.
//
// Accepted beyond strict JSON, on purpose: literals are matched by their bytes alone ("truex" reads as true and
// leaves the x), a number is whatever prefix the C library's strtod takes from at most 64 bytes (plus sign, hex,
// inf/nan spellings, bare points), a backslash before any other byte yields that byte, raw control bytes and
// invalid UTF-8 pass through, duplicate keys are all kept, and nothing after the value is examined.

#include "progress/json.hpp"
#include "text/hex_digits.hpp"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

using Member = std::pair<std::string, JsonValue>;

// Children of the containers being read are gathered here so that each container receives them in one allocation
// of the right size instead of regrowing its vector element by element. Nested containers stack their children
// above those of their parent. One per thread; the capacity is kept from line to line.
struct Scratch {
    std::vector<JsonValue> items;
    std::vector<Member> members;
};

Scratch& scratch()
{
    thread_local Scratch instance;
    return instance;
}

// Drops whatever a container pushed above its mark, on success (moved-from husks) and on failure alike.
template <typename T> struct ScratchMark {
    std::vector<T>& stack;
    std::size_t mark;
    explicit ScratchMark(std::vector<T>& s) : stack(s), mark(s.size()) {}
    ~ScratchMark() { stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end()); }
    ScratchMark(const ScratchMark&) = delete;
    ScratchMark& operator=(const ScratchMark&) = delete;

    void move_into(std::vector<T>& out)
    {
        out.assign(std::make_move_iterator(stack.begin() + static_cast<std::ptrdiff_t>(mark)),
                   std::make_move_iterator(stack.end()));
    }
};

void skip_space(const char*& cursor, const char* end)
{
    skip_json_whitespace(cursor, end);
}

// Four hexadecimal digits at the cursor; the caller has checked that four bytes remain.
bool read_hex4(const char*& cursor, uint32_t& unit)
{
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_digit_value(cursor[i]);
        if (digit < 0) return false;
        unit = unit << 4 | static_cast<uint32_t>(digit);
    }
    cursor += 4;
    return true;
}

// Where decoded string bytes go: a std::string, or nowhere when a value is only read past.
struct NoText {
    void append(const char*, std::size_t) {}
    void append(const char*, const char*) {}
    void push_back(char) {}
};

template <typename Text> void append_utf8(Text& out, uint32_t cp)
{
    char bytes[4];
    std::size_t n;
    if (cp < 0x80) {
        bytes[0] = static_cast<char>(cp);
        n = 1;
    } else if (cp <= 0x7FF) {
        bytes[0] = static_cast<char>(0xC0 | cp >> 6);
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp <= 0xFFFF) {
        bytes[0] = static_cast<char>(0xE0 | cp >> 12);
        bytes[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | cp >> 18);
        bytes[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(bytes, n);
}

// The cursor is just after "\u".
template <typename Text> bool read_unicode_escape(const char*& cursor, const char* end, Text& out)
{
    if (end - cursor < 4) return false;
    uint32_t unit;
    if (!read_hex4(cursor, unit)) return false;
    uint32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && end - cursor >= 6 && cursor[0] == '\\' && cursor[1] == 'u') {
        cursor += 2;
        uint32_t second;
        if (!read_hex4(cursor, second)) return false;
        // The pair formula is applied whatever the second unit is, even when it is no low surrogate.
        cp = unit * 1024 + second - 0x35FDC00;
    }
    append_utf8(out, cp);
    return true;
}

// The first double quote or backslash in [p, end), or end. Eight bytes at a time: in x ^ (c * ones) a byte equal
// to c becomes zero, and (v - ones) & ~v & highs marks the first zero byte exactly (borrows only disturb the bytes
// above it), so the lowest mark of either test is the first byte sought.
const char* find_quote_or_backslash(const char* p, const char* end)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ones = 0x0101010101010101u;
        constexpr uint64_t highs = 0x8080808080808080u;
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t quotes = word ^ (ones * '"');
            const uint64_t backslashes = word ^ (ones * '\\');
            const uint64_t marks = ((quotes - ones) & ~quotes) | ((backslashes - ones) & ~backslashes);
            if (marks & highs) return p + (std::countr_zero(marks & highs) >> 3);
            p += 8;
        }
    }
    while (p != end && *p != '"' && *p != '\\') ++p;
    return p;
}

// The rest of a string whose opening quote the cursor has passed.
template <typename Text> bool read_string_rest(const char*& cursor, const char* end, Text& out)
{
    for (;;) {
        // Copy runs of plain bytes at once; only quotes and backslashes need attention.
        const char* run = cursor;
        cursor = find_quote_or_backslash(cursor, end);
        out.append(run, cursor);
        if (cursor == end) return false;
        if (*cursor == '"') {
            ++cursor;
            return true;
        }
        if (end - cursor < 2) return false;
        const char escaped = cursor[1];
        cursor += 2;
        switch (escaped) {
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u':
            if (!read_unicode_escape(cursor, end, out)) return false;
            break;
        default:
            out.push_back(escaped);
            break;
        }
    }
}

template <typename Text> bool read_string(const char*& cursor, const char* end, Text& out)
{
    if (cursor == end || *cursor != '"') return false;
    ++cursor;
    return read_string_rest(cursor, end, out);
}

bool is_digit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// Plain decimal numbers (nearly every number of the events file) without strtod: at most 19 significant digits
// that fit in 2^53 and a decimal exponent within +-22 are exact doubles, so one multiplication or division rounds
// correctly and gives strtod's result bit for bit. Scans only the bytes strtod would see (limit) and takes the
// same prefix. Returns false when it cannot decide; strtod then does the work.
bool read_plain_decimal(const char*& cursor, const char* limit, double& out)
{
    const char* p = cursor;
    const bool negative = p != limit && *p == '-';
    if (negative) ++p;
    if (p == limit || !is_digit(*p)) return false;
    if (*p == '0' && p + 1 != limit && (p[1] == 'x' || p[1] == 'X')) return false; // hexadecimal

    // Up to 19 digits, leading zeros included, cannot overflow; longer ones go to strtod.
    uint64_t mantissa = 0;
    auto read_digits = [&] {
        for (; p != limit; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit > 9) break;
            mantissa = mantissa * 10 + digit;
        }
    };
    const char* digits = p;
    read_digits();
    std::ptrdiff_t count = p - digits;
    int exponent = 0;
    if (p != limit && *p == '.') {
        const char* fraction = ++p;
        read_digits();
        count += p - fraction;
        exponent = -static_cast<int>(p - fraction);
    }
    if (count > 19) return false;
    if (p != limit && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool exp_negative = q != limit && *q == '-';
        if (q != limit && (*q == '-' || *q == '+')) ++q;
        if (q != limit && is_digit(*q)) { // else the 'e' is not part of the number
            int value = 0;
            for (; q != limit && is_digit(*q); ++q) {
                if (value > 100000) return false;
                value = value * 10 + (*q - '0');
            }
            exponent += exp_negative ? -value : value;
            p = q;
        }
    }

    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value;
    if (mantissa == 0) {
        value = 0.0;
    } else {
        if (mantissa > (uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
        value = static_cast<double>(mantissa);
        value = exponent < 0 ? value / powers[-exponent] : value * powers[exponent];
    }
    out = negative ? -value : value;
    cursor = p;
    return true;
}

// Whatever read_plain_decimal leaves: the C library's own conversion of the first length bytes. Apart, so that the
// common path needs no buffer.
[[gnu::noinline]] bool read_number_with_strtod(const char*& cursor, std::size_t length, double& number)
{
    char buffer[65];
    std::memcpy(buffer, cursor, length);
    buffer[length] = '\0';
    char* stop = buffer;
    number = std::strtod(buffer, &stop); // classic locale: the program never changes it
    if (stop == buffer) return false;
    cursor += stop - buffer;
    return true;
}

bool read_literal_or_number(const char*& cursor, const char* end, JsonValue& out)
{
    const std::size_t remaining = static_cast<std::size_t>(end - cursor);
    const char first = *cursor;
    if (first == 't' && remaining >= 4 && std::memcmp(cursor, "true", 4) == 0) {
        out.kind = JsonKind::Bool;
        out.boolean = true;
        cursor += 4;
        return true;
    }
    if (first == 'f' && remaining >= 5 && std::memcmp(cursor, "false", 5) == 0) {
        out.kind = JsonKind::Bool;
        out.boolean = false;
        cursor += 5;
        return true;
    }
    if (first == 'n' && remaining >= 4 && std::memcmp(cursor, "null", 4) == 0) {
        cursor += 4;
        return true;
    }

    // strtod sees at most 64 bytes; a longer number is cut there and the rest stays under the cursor.
    const std::size_t length = remaining < 64 ? remaining : 64;
    double number;
    if (!read_plain_decimal(cursor, cursor + length, number) && !read_number_with_strtod(cursor, length, number)) {
        return false;
    }
    out.kind = JsonKind::Number;
    out.number = number;
    return true;
}

bool parse_value(const char*& cursor, const char* end, JsonValue& out, int depth);

bool read_array(const char*& cursor, const char* end, JsonValue& out, int depth)
{
    out.kind = JsonKind::Array;
    ScratchMark<JsonValue> mark(scratch().items);
    const bool read = walk_json_array(cursor, end, [&](const char*& at, const char* stop) {
        JsonValue item;
        if (!parse_value(at, stop, item, depth + 1)) return false;
        mark.stack.push_back(std::move(item));
        return true;
    });
    if (read) mark.move_into(out.items);
    return read;
}

bool read_object(const char*& cursor, const char* end, JsonValue& out, int depth)
{
    out.kind = JsonKind::Object;
    ScratchMark<Member> mark(scratch().members);
    std::string key;
    const bool read = walk_json_container(
        cursor, end, [&](const char*& at, const char* stop) { return read_string(at, stop, key); },
        [&](const char*& at, const char* stop) {
            JsonValue value;
            if (!parse_value(at, stop, value, depth + 1)) return false;
            mark.stack.emplace_back(std::move(key), std::move(value));
            key = std::string();
            return true;
        });
    if (read) mark.move_into(out.members);
    return read;
}

// depth counts the containers around this value.
bool parse_value(const char*& cursor, const char* end, JsonValue& out, int depth)
{
    skip_space(cursor, end);
    if (cursor == end) return false;
    switch (*cursor) {
    case '"':
        out.kind = JsonKind::String;
        return read_string(cursor, end, out.text);
    case '[':
        return depth < json_max_depth && read_array(cursor, end, out, depth);
    case '{':
        return depth < json_max_depth && read_object(cursor, end, out, depth);
    default:
        return read_literal_or_number(cursor, end, out);
    }
}

// The rare case of read_json_string, apart so that the common one stays small: decode into storage, starting with
// the plain bytes before the first escape (or the end of the range, which fails).
[[gnu::noinline]] bool read_escaped_string(const char*& cursor, const char* begin, const char* stop, const char* end,
                                           std::string& storage, std::string_view& text)
{
    storage.assign(begin, stop);
    cursor = stop;
    if (!read_string_rest(cursor, end, storage)) return false;
    text = storage;
    return true;
}

// Reads past one value exactly as parse_value would, building nothing: the same readers and the same walk.
bool skip_value(const char*& cursor, const char* end, int depth)
{
    skip_space(cursor, end);
    if (cursor == end) return false;
    const char open = *cursor;
    if (open == '"') {
        NoText ignored;
        return read_string(cursor, end, ignored);
    }
    if (open != '[' && open != '{') {
        JsonValue scalar; // a literal or number never allocates
        return read_literal_or_number(cursor, end, scalar);
    }
    if (depth >= json_max_depth) return false;
    return walk_json_container(
        cursor, end,
        [](const char*& at, const char* stop) {
            NoText ignored;
            return read_string(at, stop, ignored);
        },
        [depth](const char*& at, const char* stop) { return skip_value(at, stop, depth + 1); });
}

} // namespace

const JsonValue& JsonValue::member(const char* key) const
{
    // One immutable Null for the whole process, so that lookups chain without checks for absence.
    static const JsonValue absent;
    const std::size_t length = std::strlen(key);
    for (const Member& m : members) {
        if (m.first.size() == length && std::memcmp(m.first.data(), key, length) == 0) return m.second;
    }
    return absent;
}

bool parse_json_value(const char*& cursor, const char* end, JsonValue& out)
{
    return parse_value(cursor, end, out, 0);
}

bool parse_json_value(const char*& cursor, const char* end, JsonValue& out, int depth)
{
    return parse_value(cursor, end, out, depth);
}

bool read_json_scalar(const char*& cursor, const char* end, JsonValue& out)
{
    return cursor != end && read_literal_or_number(cursor, end, out);
}

bool skip_json_value(const char*& cursor, const char* end, int depth)
{
    return skip_value(cursor, end, depth);
}

bool read_json_string(const char*& cursor, const char* end, std::string& storage, std::string_view& text)
{
    if (cursor == end || *cursor != '"') return false;
    const char* begin = cursor + 1;
    const char* stop = find_quote_or_backslash(begin, end);
    if (stop == end || *stop != '"') return read_escaped_string(cursor, begin, stop, end, storage, text);
    text = std::string_view(begin, static_cast<std::size_t>(stop - begin));
    cursor = stop + 1;
    return true;
}
