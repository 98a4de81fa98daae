/*
 * Walks a cartridge image from table to table: the header gives the root table's offset, the root
 * table gives the secure partition's, and that partition's own table lists the names looked at.
 * Both tables take the same path: a bounded header, then entries and names read in one piece, with
 * offsets made absolute. A table that fails a check comes out empty, so the walk finds nothing
 * there and the defaults stay.
 */
#include "setup/game_files/cartridge_image.hpp"

#include <array>
#include <string_view>

#include "setup/game_files/file_names.hpp"
#include "setup/game_files/table_bytes.hpp"

namespace {

constexpr std::string_view cartridge_magic = "HEAD";
constexpr std::string_view hfs0_magic = "HFS0";
constexpr std::string_view secure_partition = "secure";


// The table at offset, read from the source; empty when it is no HFS0 table or is cut short.
std::vector<Hfs0Entry> read_hfs0_table(PackageReader& reader, uint64_t offset)
{
    std::array<unsigned char, hfs0_header_size> head{};
    if (read_source_at(reader, offset, head.data(), head.size()) != head.size()) return {};
    const std::optional<Hfs0Header> header = parse_hfs0_header(head.data(), head.size());
    if (!header) return {};
    // The limits in parse_hfs0_header bound this allocation whatever the file claims: at most 1023
    // * 64 + 65535 = 131007 bytes.
    std::vector<unsigned char> tables(std::size_t{header->entry_count} * hfs0_entry_size + header->name_table_size);
    const std::size_t got = read_source_at(reader, offset + hfs0_header_size, tables.data(), tables.size());
    return hfs0_entries(*header, offset, tables.data(), got);
}

} // namespace

bool is_cartridge_header(const unsigned char* bytes, std::size_t size)
{
    // The size is tested first, so the magic is not read past the buffer; 0x138 bytes also cover
    // the 8-byte offset at 0x130.
    return size >= cartridge_header_bytes &&
           std::string_view(reinterpret_cast<const char*>(bytes + cartridge_magic_at), 4) == cartridge_magic;
}

std::optional<Hfs0Header> parse_hfs0_header(const unsigned char* bytes, std::size_t size)
{
    if (size < hfs0_header_size || std::string_view(reinterpret_cast<const char*>(bytes), 4) != hfs0_magic)
        return std::nullopt;
    const Hfs0Header header{read_u32le(bytes + 4), read_u32le(bytes + 8)};
    if (header.entry_count >= hfs0_entry_limit || header.name_table_size >= hfs0_name_table_limit) return std::nullopt;
    return header;
}

std::vector<Hfs0Entry> hfs0_entries(const Hfs0Header& header, uint64_t table_offset, const unsigned char* tables,
                                    std::size_t size)
{
    std::vector<Hfs0Entry> entries;
    const std::size_t entries_size = std::size_t{header.entry_count} * hfs0_entry_size;
    if (size < entries_size + header.name_table_size) return entries;
    // Entry offsets count from the end of the name table: a table at 0x1000 with 2 entries and
    // 0x20 name bytes has its data at 0x1000 + 0x10 + 0x80 + 0x20 = 0x10B0.
    const uint64_t data_start = table_offset + hfs0_header_size + entries_size + header.name_table_size;
    const std::string_view names(reinterpret_cast<const char*>(tables + entries_size), header.name_table_size);
    for (uint32_t i = 0; i < header.entry_count; ++i) {
        const unsigned char* entry = tables + std::size_t{i} * hfs0_entry_size;
        const std::string_view name = table_name_at(names, read_u32le(entry + 16));
        const uint64_t offset = read_u64le(entry);
        // An offset whose sum with data_start would wrap becomes UINT64_MAX instead of a small,
        // plausible position.
        entries.push_back({std::string(name), offset > UINT64_MAX - data_start ? UINT64_MAX : data_start + offset,
                           read_u64le(entry + 8)});
    }
    return entries;
}

std::optional<CartridgeContents> read_cartridge_contents(PackageReader& reader)
{
    std::array<unsigned char, cartridge_header_bytes> head{};
    if (!is_cartridge_header(head.data(), read_source_at(reader, 0, head.data(), head.size()))) return std::nullopt;
    CartridgeContents contents;
    for (const Hfs0Entry& partition : read_hfs0_table(reader, read_u64le(head.data() + cartridge_root_table_at))) {
        if (partition.name != secure_partition) continue;
        for (const Hfs0Entry& entry : read_hfs0_table(reader, partition.offset)) {
            if (has_extension(entry.name, compressed_content_extension)) contents.compressed = true;
            // The first nonzero id is kept; later names are not parsed for one.
            if (contents.title_id == 0) contents.title_id = title_id_of_ticket_name(entry.name);
        }
        break;
    }
    return contents;
}
