#pragma once
// Hexadecimal digits in either case: ids in file names, \u escapes in JSON, key values in the build's output.

// The digit's value; -1 for any other character.
constexpr int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr bool is_hex_digit(char c)
{
    return hex_digit_value(c) >= 0;
}
