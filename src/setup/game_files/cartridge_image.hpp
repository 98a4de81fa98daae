#pragma once
// Cartridge images (.xci, and .xcz, their compressed form): a "HEAD" header at 0x100 and a root HFS0 partition table
// whose "secure" partition holds the contents. Only the header and the partition tables are read; nothing is
// decrypted, so what they hold is known only where a content or ticket name tells.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/game_files/package_source.hpp"

inline constexpr uint64_t cartridge_magic_at = 0x100;     // "HEAD"
inline constexpr uint64_t cartridge_root_table_at = 0x130; // u64: where the root HFS0 partition table starts
inline constexpr std::size_t cartridge_header_bytes = 0x138;
inline constexpr uint32_t hfs0_header_size = 16;
inline constexpr uint32_t hfs0_entry_size = 0x40;
// Limits beyond which a table is not believed, as for a package's: counts and sizes from here on are refused.
inline constexpr uint32_t hfs0_entry_limit = 1024;
inline constexpr uint32_t hfs0_name_table_limit = 65536;

// The bytes from the file's start hold the cartridge header (at least cartridge_header_bytes of them).
bool is_cartridge_header(const unsigned char* bytes, std::size_t size);

struct Hfs0Header {
    uint32_t entry_count = 0;
    uint32_t name_table_size = 0;
};
std::optional<Hfs0Header> parse_hfs0_header(const unsigned char* bytes, std::size_t size);

struct Hfs0Entry {
    std::string name;
    uint64_t offset = 0; // from the start of the file
    uint64_t size = 0;

    bool operator==(const Hfs0Entry&) const = default;
};
// The entries of a table at table_offset, given the tables (entries, then names) as read after its header.
std::vector<Hfs0Entry> hfs0_entries(const Hfs0Header& header, uint64_t table_offset, const unsigned char* tables,
                                    std::size_t size);

// What a cartridge image's tables say of it.
struct CartridgeContents {
    bool compressed = false; // a content entry ends in ".ncz"
    uint64_t title_id = 0;   // of a ticket in the secure partition; 0 when there is none (as a rule)
};

// Nullopt when the source does not start with a cartridge header; the contents as far as the tables can be read.
std::optional<CartridgeContents> read_cartridge_contents(PackageReader& reader);
