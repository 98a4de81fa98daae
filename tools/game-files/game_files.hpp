#pragma once
// Tiny generated game files for the tests, the benchmarks and the demo: PFS0 headers with ticket names, and prod.keys
// files holding only entry names and zeros. Nothing of any game is in them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

inline constexpr uint64_t us_base = 0x0100A7C2095D8000;
inline constexpr uint64_t us_update = 0x0100A7C2095D8800;
inline constexpr uint64_t us_dlc = 0x0100A7C2095D9000;
inline constexpr uint64_t jp_base = 0x0100B3D40C71E000;
inline constexpr uint64_t jp_update = 0x0100B3D40C71E800;
inline constexpr uint64_t jp_dlc = 0x0100B3D40C71F000;
inline constexpr uint64_t other_game = 0x01006F8002326000;

// 16 upper-case hex digits.
std::string hex_id(uint64_t id);

// "<id><16 zeros>.tik"
std::string ticket_name(uint64_t id);

struct Pfs0Entry {
    std::string name;
    int64_t name_offset = -1; // -1: where the name lands in the table
};

// Header, entry table and name table. terminate_last: whether the last name gets its zero byte.
std::string pfs0_bytes(const std::vector<Pfs0Entry>& entries, bool terminate_last = true);

// A package whose only entries are a program file and the ticket of id (0: no ticket), header only. The ticket's data
// is the second 0x1000 bytes of the data area, the last entry takes the rest of data_size.
inline constexpr uint64_t package_data_size = 3 * 0x1000; // the smallest data area
std::string package_bytes(uint64_t id, uint64_t data_size = package_data_size);

// The ticket a package carries: its signature type and the key generation it asks for (0x0B: master_key_0a).
struct TicketSpec {
    uint32_t signature_type = 0x010004;
    uint8_t key_generation = 0x0B;
};

// A ticket of that type: the type, a zero signature and the ticket data with only its key generation set.
std::string ticket_bytes(const TicketSpec& ticket);

void write_file(const std::filesystem::path& path, const std::string& bytes);

// Writes a whole package for id at path: the header, its ticket, and the rest of its data area as a sparse file; with
// total_size, its data area makes the file that large.
void write_package(const std::filesystem::path& path, uint64_t id, uint64_t total_size = 0, TicketSpec ticket = {});

// A package of id whose content entries hold the given bytes, each named for the SHA-256 of its bytes (the last one a
// ".cnmt.nca"), then its ticket; damaged: a content whose bytes get one bit flipped after it was named (-1: none).
// Returns the contents' names in order.
std::vector<std::string> write_content_package(const std::filesystem::path& path, uint64_t id,
                                               const std::vector<std::string>& contents, int damaged = -1);

// A cartridge image's header and tables, no data: "HEAD" at 0x100, a root partition table of "update", "normal" and
// "secure", and a secure partition whose entries have these names (".nca" contents, or ".ncz" when compressed).
std::string xci_bytes(const std::vector<std::string>& secure_names);
// A cartridge image's contents as a dump tool names them: two contents, with ".ncz" when compressed.
std::vector<std::string> cartridge_names(bool compressed);

// A compressed package (.nsz) of id: a package whose contents end in ".ncz", header only, then its data area.
std::string nsz_bytes(uint64_t id);

// A split package as a card's file system holds it: the bytes cut into files 00, 01, ... of part_size bytes (the last
// one shorter) in folder, which is made. Returns the parts' paths.
std::vector<std::filesystem::path> write_split_parts(const std::filesystem::path& folder, const std::string& bytes,
                                                     std::size_t part_size);
// The whole bytes of a package write_package would write for id (header, ticket, zeros).
std::string whole_package_bytes(uint64_t id, uint64_t data_size = package_data_size);

// A prod.keys file of entry names and zero values (no real key), with "header_key" at the given offset and the names
// master_key_00 up to master_key_<master_keys - 1>.
std::string keys_bytes(std::size_t header_key_offset = 0, const char* entry_name = "header_key", int master_keys = 16);
void write_keys(const std::filesystem::path& path, std::size_t header_key_offset = 0, int master_keys = 16);

} // namespace fixtures
