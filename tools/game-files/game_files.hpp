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

// A package whose only entries are a program file and the ticket of id (0: no ticket).
std::string package_bytes(uint64_t id);

void write_file(const std::filesystem::path& path, const std::string& bytes);

// Writes a package for id at path; grows it to total_size bytes (sparse) when that is larger than its header.
void write_package(const std::filesystem::path& path, uint64_t id, uint64_t total_size = 0);

// A prod.keys file of entry names and zero values (no real key), with "header_key" at the given offset.
std::string keys_bytes(std::size_t header_key_offset = 0, const char* entry_name = "header_key");
void write_keys(const std::filesystem::path& path, std::size_t header_key_offset = 0);

} // namespace fixtures
