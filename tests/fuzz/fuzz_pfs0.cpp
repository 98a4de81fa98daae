// The PFS0 header and tables over arbitrary bytes: no crash, no read outside the range, and an id found only in a
// ticket name that the identification rules accept.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/game_files/packages.hpp"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<Pfs0Header> header = parse_pfs0_header(data, size);
    if (header) {
        check(header->entry_count < pfs0_entry_limit && header->name_table_size < pfs0_name_table_limit);
        const uint64_t id = title_id_from_pfs0_tables(*header, data + pfs0_header_size, size - pfs0_header_size);
        const std::size_t tables = std::size_t{header->entry_count} * pfs0_entry_size + header->name_table_size;
        if (size - pfs0_header_size < tables) check(id == 0);
        const PackageVerdict verdict = classify_title_id(id);
        check(id != 0 || verdict.kind == PackageKind::Unreadable);
    }
    // The same bytes as a file name.
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (read_title_id_from_name(name) != 0) check(name.find('[') != std::string::npos);
    return 0;
}
