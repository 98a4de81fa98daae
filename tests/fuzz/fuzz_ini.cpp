// The settings text over arbitrary bytes: no crash, and what was read is written and read back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "setup/choices/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const IniMap map = parse_ini(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parse_ini(format_ini(map)) != map) std::abort();
    (void)choices_from_ini(map);
    return 0;
}
