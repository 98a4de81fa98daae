/*
 * Builds byte images of PFS0 packages, HFS0 cartridge images, tickets and key lists, mostly filled
 * with zeros, and writes some of them to disk. The container builders assemble a header, an entry
 * table and a name table from little-endian integers, and the package variants add data behind
 * that. Offsets in the tables count from the end of the header, so code that places a ticket adds
 * the header length first. package_bytes yields a header alone, which write_package extends on
 * disk and whole_package_bytes in memory. File output goes through write_file, which throws when
 * the stream has failed.
 */
#include "game_files.hpp"

#include "platform/sha256.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace fixtures {

namespace {

// Appends the lowest byte first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01.
void put_u32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Low half first, which keeps the whole eight bytes little-endian.
void put_u64(std::string& out, uint64_t value)
{
    put_u32(out, static_cast<uint32_t>(value));
    put_u32(out, static_cast<uint32_t>(value >> 32));
}

} // namespace

// Sixteen upper-case digits with leading zeros; the buffer's 17th byte holds the terminator.
std::string hex_id(uint64_t id)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(id));
    return text;
}

// The 16 digits of the id plus 16 zeros give a 32-digit name before the extension.
std::string ticket_name(uint64_t id)
{
    return hex_id(id) + "0000000000000000.tik";
}

namespace {

// Gives each entry a 0x1000-byte slot, and only the last one takes last_size. The result is the
// header without data: 16 bytes, 24 per entry, then the names. A name_offset of zero or more
// replaces the real position in the name table, and terminate_last set to false leaves the final
// name without its NUL, so callers can describe malformed tables.
std::string pfs0_bytes_sized(const std::vector<Pfs0Entry>& entries, bool terminate_last, uint64_t last_size)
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
        put_u64(out, i * 0x1000);                                 // data offset
        put_u64(out, i + 1 == entries.size() ? last_size : 0x1000); // data size
        put_u32(out, offsets[i]);
        put_u32(out, 0);
    }
    return out + names;
}

} // namespace

std::string pfs0_bytes(const std::vector<Pfs0Entry>& entries, bool terminate_last)
{
    return pfs0_bytes_sized(entries, terminate_last, 0x1000);
}

// The ticket entry exists only for a nonzero id and sits second, so its data starts at 0x1000;
// write_package and whole_package_bytes rely on that place.
std::string package_bytes(uint64_t id, uint64_t data_size)
{
    std::vector<Pfs0Entry> entries{{"0123456789abcdef0123456789abcdef.nca"}};
    if (id != 0) entries.push_back({ticket_name(id)});
    entries.push_back({"0123456789abcdef0123456789abcdef.cnmt.nca"});
    const uint64_t before_last = (entries.size() - 1) * 0x1000;
    // The last entry absorbs what the fixed slots leave over. With three entries before_last is
    // 0x2000, so a data_size of 0x5000 gives it 0x3000. The lower bound keeps the subtraction from
    // wrapping and leaves at least 0x1000.
    return pfs0_bytes_sized(entries, true, std::max<uint64_t>(data_size, before_last + 0x1000) - before_last);
}

void write_file(const fs::path& path, const std::string& bytes)
{
    // A bare file name has no parent folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ticket_bytes(const TicketSpec& ticket)
{
    // The signature type decides where the ticket's data begins: type word, signature, padding.
    // The sums come to 0x140 here and 0x240, 0x80 and 0x40 in the cases below.
    uint32_t data_offset = 4 + 0x100 + 0x3C;
    switch (ticket.signature_type) {
    case 0x010000:
    case 0x010003: data_offset = 4 + 0x200 + 0x3C; break;
    case 0x010002:
    case 0x010005: data_offset = 4 + 0x3C + 0x40; break;
    case 0x010006: data_offset = 4 + 0x14 + 0x28; break;
    default: break;
    }
    std::string out;
    put_u32(out, ticket.signature_type);
    out.resize(data_offset + 0x2C0, '\0');
    // The key generation's position is relative to the ticket data, so it moves with the signature
    // length.
    out[data_offset + 0x145] = static_cast<char>(ticket.key_generation);
    return out;
}

void write_package(const fs::path& path, uint64_t id, uint64_t total_size, TicketSpec ticket)
{
    const uint64_t header_size = package_bytes(id).size(); // the same for any data size
    // A total_size below the header counts as no data instead of wrapping around, and
    // package_data_size is the minimum, so the file can end up larger than asked.
    const uint64_t data_size = std::max<uint64_t>(total_size > header_size ? total_size - header_size : 0, package_data_size);
    const std::string bytes = package_bytes(id, data_size);
    write_file(path, bytes);
    // Growing the file supplies zero bytes without holding the data in memory.
    fs::resize_file(path, bytes.size() + data_size);
    if (id == 0) return;
    // Opening with both in and out keeps the existing contents; out alone would truncate the file.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(bytes.size() + 0x1000)); // the ticket is the second entry
    const std::string ticket_data = ticket_bytes(ticket);
    out.write(ticket_data.data(), static_cast<std::streamsize>(ticket_data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Names each content after the first 16 bytes of its SHA-256, as 32 hex digits, and treats the
// last one as the cnmt. Unlike write_package, it packs real data without gaps and puts the ticket
// last.
std::vector<std::string> write_content_package(const fs::path& path, uint64_t id,
                                               const std::vector<std::string>& contents, int damaged)
{
    std::vector<std::string> names;
    std::vector<std::string> data = contents;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        Sha256* hash = sha256_begin();
        sha256_update(hash, contents[i].data(), contents[i].size());
        const Sha256Digest digest = sha256_end(hash);
        std::string name;
        char digits[3];
        for (std::size_t b = 0; b < 16; ++b) {
            std::snprintf(digits, sizeof digits, "%02x", digest[b]);
            name += digits;
        }
        name += i + 1 == contents.size() ? ".cnmt.nca" : ".nca";
        names.push_back(name);
        // The flip comes after hashing and touches only the copy, so the name no longer matches
        // the stored bytes. A negative index damages nothing, and neither does an empty content.
        if (static_cast<int>(i) == damaged && !data[i].empty()) data[i][data[i].size() / 2] ^= 0x01;
    }
    if (id != 0) {
        names.push_back(ticket_name(id));
        data.push_back(ticket_bytes({}));
    }
    std::string table;
    std::string name_table;
    uint64_t offset = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        put_u64(table, offset);
        put_u64(table, data[i].size());
        put_u32(table, static_cast<uint32_t>(name_table.size()));
        put_u32(table, 0);
        name_table += names[i];
        name_table.push_back('\0');
        offset += data[i].size();
    }
    std::string out = "PFS0";
    put_u32(out, static_cast<uint32_t>(names.size()));
    put_u32(out, static_cast<uint32_t>(name_table.size()));
    put_u32(out, 0);
    out += table + name_table;
    for (const std::string& bytes : data) out += bytes;
    write_file(path, out);
    // The caller gets content names only, in the order given, without the ticket.
    if (id != 0) names.pop_back();
    return names;
}

namespace {

constexpr std::size_t hfs0_entry_bytes = 0x40;

// An HFS0 table: header, 0x40-byte entries (offset, size, name offset, hashed size, reserved, hash), names.
std::string hfs0_bytes(const std::vector<std::pair<std::string, uint64_t>>& entries)
{
    std::string names;
    std::string table;
    uint64_t offset = 0;
    for (const auto& [name, size] : entries) {
        std::string entry;
        put_u64(entry, offset);
        put_u64(entry, size);
        put_u32(entry, static_cast<uint32_t>(names.size()));
        // Only the first 20 bytes are set; hashed size and hash stay zero.
        entry.resize(hfs0_entry_bytes, '\0');
        table += entry;
        names += name;
        names.push_back('\0');
        offset += size;
    }
    std::string out = "HFS0";
    put_u32(out, static_cast<uint32_t>(entries.size()));
    put_u32(out, static_cast<uint32_t>(names.size()));
    put_u32(out, 0);
    return out + table + names;
}

} // namespace

// The secure names are listed with size 0, so no content data follows the tables. The root table
// starts at 0x200, and the header stores that offset at 0x130.
std::string xci_bytes(const std::vector<std::string>& secure_names)
{
    constexpr std::size_t root_at = 0x200;
    std::vector<std::pair<std::string, uint64_t>> contents;
    for (const std::string& name : secure_names) contents.emplace_back(name, 0);
    const std::string secure = hfs0_bytes(contents);
    // The root's partitions: the secure one's data is its own table, first in the root's data area.
    const std::string root = hfs0_bytes({{"secure", secure.size()}, {"update", 0}, {"normal", 0}});
    std::string out(root_at, '\0');
    out.replace(0x100, 4, "HEAD");
    std::string root_offset;
    put_u64(root_offset, root_at);
    out.replace(0x130, 8, root_offset);
    return out + root + secure;
}

std::vector<std::string> cartridge_names(bool compressed)
{
    const char* extension = compressed ? ".ncz" : ".nca";
    return {std::string("0123456789abcdef0123456789abcdef") + extension,
            std::string("fedcba9876543210fedcba9876543210") + (compressed ? ".cnmt.ncz" : ".cnmt.nca")};
}

// The ticket's slot stays zero-filled here; only its name is listed.
std::string nsz_bytes(uint64_t id)
{
    std::vector<Pfs0Entry> entries{{"0123456789abcdef0123456789abcdef.ncz"}};
    if (id != 0) entries.push_back({ticket_name(id)});
    entries.push_back({"0123456789abcdef0123456789abcdef.cnmt.nca"});
    const std::string header = pfs0_bytes(entries);
    return header + std::string(entries.size() * 0x1000, '\0');
}

std::string whole_package_bytes(uint64_t id, uint64_t data_size)
{
    std::string bytes = package_bytes(id, data_size);
    const std::size_t header = bytes.size();
    bytes.resize(header + data_size, '\0');
    if (id != 0) {
        const std::string ticket = ticket_bytes({});
        // A nonzero id needs a data_size of at least 0x1000, because replace throws when its
        // position lies past the end.
        bytes.replace(header + 0x1000, ticket.size(), ticket);
    }
    return bytes;
}

std::vector<fs::path> write_split_parts(const fs::path& folder, const std::string& bytes, std::size_t part_size)
{
    fs::create_directories(folder);
    std::vector<fs::path> parts;
    // The test on number makes empty input still produce one empty part, 00. Ten bytes with a
    // part_size of 4 give 00, 01 and 02 holding 4, 4 and 2 bytes. part_size must not be zero, and
    // two hex digits tell at most 256 parts apart.
    for (std::size_t at = 0, number = 0; at < bytes.size() || number == 0; at += part_size, ++number) {
        char name[3];
        std::snprintf(name, sizeof name, "%02X", static_cast<unsigned>(number));
        parts.push_back(folder / name);
        write_file(parts.back(), bytes.substr(at, part_size));
    }
    return parts;
}

std::string keys_bytes(std::size_t header_key_offset, const char* entry_name, int master_keys)
{
    std::string text;
    int filler = 0;
    while (text.size() < header_key_offset) {
        text += "aes_kek_generation_source_" + std::to_string(filler++) + " = " + std::string(32, '0') + "\n";
    }
    // The filler loop stops at or beyond the offset, and this cuts the surplus so that entry_name
    // begins at exactly that byte. The first filler lines are 63 bytes long, so offsets 63 and 126
    // fall on a line end.
    text.resize(header_key_offset, '\n');
    text += std::string(entry_name) + " = " + std::string(64, '0') + "\n";
    text += "key_area_key_application_00 = " + std::string(32, '0') + "\n";
    for (int i = 0; i < master_keys; ++i) {
        char name[24];
        // The index is lower-case hex, so the eleventh key is master_key_0a; a count of zero adds
        // none.
        std::snprintf(name, sizeof name, "master_key_%02x", static_cast<unsigned>(i) & 0xFFu);
        text.append(name).append(" = ").append(32, '0').push_back('\n');
    }
    return text;
}

void write_keys(const fs::path& path, std::size_t header_key_offset, int master_keys)
{
    write_file(path, keys_bytes(header_key_offset, "header_key", master_keys));
}

} // namespace fixtures
