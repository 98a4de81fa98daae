#include "game_files.hpp"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace fixtures {

namespace {

void put_u32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void put_u64(std::string& out, uint64_t value)
{
    put_u32(out, static_cast<uint32_t>(value));
    put_u32(out, static_cast<uint32_t>(value >> 32));
}

} // namespace

std::string hex_id(uint64_t id)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(id));
    return text;
}

std::string ticket_name(uint64_t id)
{
    return hex_id(id) + "0000000000000000.tik";
}

std::string pfs0_bytes(const std::vector<Pfs0Entry>& entries, bool terminate_last)
{
    std::string names;
    std::vector<uint32_t> offsets;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        offsets.push_back(entries[i].name_offset >= 0 ? static_cast<uint32_t>(entries[i].name_offset)
                                                      : static_cast<uint32_t>(names.size()));
        names += entries[i].name;
        if (terminate_last || i + 1 < entries.size()) names.push_back('\0');
    }
    std::string out = "PFS0";
    put_u32(out, static_cast<uint32_t>(entries.size()));
    put_u32(out, static_cast<uint32_t>(names.size()));
    put_u32(out, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        put_u64(out, i * 0x1000); // data offset
        put_u64(out, 0x1000);     // data size
        put_u32(out, offsets[i]);
        put_u32(out, 0);
    }
    return out + names;
}

std::string package_bytes(uint64_t id)
{
    std::vector<Pfs0Entry> entries{{"0123456789abcdef0123456789abcdef.nca"}};
    if (id != 0) entries.push_back({ticket_name(id)});
    entries.push_back({"0123456789abcdef0123456789abcdef.cnmt.nca"});
    return pfs0_bytes(entries);
}

void write_file(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_package(const fs::path& path, uint64_t id, uint64_t total_size)
{
    const std::string bytes = package_bytes(id);
    write_file(path, bytes);
    if (total_size > bytes.size()) fs::resize_file(path, total_size);
}

std::string keys_bytes(std::size_t header_key_offset, const char* entry_name)
{
    std::string text;
    int filler = 0;
    while (text.size() < header_key_offset) {
        text += "aes_kek_generation_source_" + std::to_string(filler++) + " = " + std::string(32, '0') + "\n";
    }
    text.resize(header_key_offset, '\n');
    text += std::string(entry_name) + " = " + std::string(64, '0') + "\n";
    text += "key_area_key_application_00 = " + std::string(32, '0') + "\n";
    return text;
}

void write_keys(const fs::path& path, std::size_t header_key_offset)
{
    write_file(path, keys_bytes(header_key_offset));
}

} // namespace fixtures
