#pragma once
// What the console's file tables hold: little-endian numbers at any alignment, and names in a name table.

#include <cstdint>
#include <string_view>

inline uint32_t read_u32le(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline uint64_t read_u64le(const unsigned char* bytes)
{
    return static_cast<uint64_t>(read_u32le(bytes)) | static_cast<uint64_t>(read_u32le(bytes + 4)) << 32;
}

// The name at offset in a table of names ended by zero bytes; empty for an offset outside it. The last name may lack
// its zero byte.
inline std::string_view table_name_at(std::string_view names, uint32_t offset)
{
    if (offset >= names.size()) return {};
    const std::string_view name = names.substr(offset);
    return name.substr(0, name.find('\0'));
}
