#include "platform/path_limit.hpp"

#include <cstddef>

namespace {

constexpr std::size_t longest_path_units = 32767; // the long-path limit of the wide API, in UTF-16 units

} // namespace

bool path_fits_system(std::string_view path)
{
    // UTF-16 units of the UTF-8 text: one per character, two for a character beyond the basic plane (a 4-byte
    // sequence). Continuation bytes count nothing.
    std::size_t units = 0;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
        if (units > longest_path_units) return false;
    }
    return true;
}
