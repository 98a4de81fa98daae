#include "setup/game_files/file_names.hpp"

#include "text/hex_digits.hpp"

std::string ascii_lowercase(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

bool has_extension(std::string_view name, std::string_view extension)
{
    if (name.size() <= extension.size() + 1) return false;
    const std::string tail = ascii_lowercase(name.substr(name.size() - extension.size() - 1));
    return tail.front() == '.' && std::string_view(tail).substr(1) == extension;
}

bool is_package_name(std::string_view name)
{
    return has_extension(name, package_extension);
}

bool is_other_dump_name(std::string_view name)
{
    return has_extension(name, cartridge_image_extension) || has_extension(name, compressed_package_extension) ||
           has_extension(name, compressed_cartridge_extension);
}

int split_part_number(std::string_view name)
{
    if (name.size() != 2) return -1;
    const int high = hex_digit_value(name[0]);
    const int low = hex_digit_value(name[1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::string split_part_name(int number)
{
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(number >> 4) & 0xF], digits[number & 0xF]};
}

uint64_t title_id_of_digits(std::string_view digits)
{
    if (digits.size() < title_id_digits) return 0;
    uint64_t id = 0;
    for (const char c : digits.substr(0, title_id_digits)) {
        const int value = hex_digit_value(c);
        if (value < 0) return 0;
        id = id << 4 | static_cast<uint64_t>(value);
    }
    return id;
}

uint64_t title_id_of_ticket_name(std::string_view name)
{
    constexpr std::string_view ticket_extension = ".tik";
    constexpr std::size_t ticket_name_length = 2 * title_id_digits + ticket_extension.size();
    if (name.size() != ticket_name_length || name.substr(2 * title_id_digits) != ticket_extension) return 0;
    return title_id_of_digits(name);
}

bool is_keys_file_name(std::string_view name)
{
    for (const std::string_view extension : keys_file_extensions)
        if (has_extension(name, extension)) return true;
    return false;
}

const char* keys_file_pattern()
{
    static const std::string pattern = [] {
        std::string joined;
        for (const std::string_view extension : keys_file_extensions) {
            if (!joined.empty()) joined += ';';
            joined += extension;
        }
        return joined;
    }();
    return pattern.c_str();
}

