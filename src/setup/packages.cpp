/*
 * Identifies a chosen file by its title id or, for keys, by an entry name, and collects the
 * packages of a folder. A package is opened only after a regular-file check; its header sizes the
 * buffer for the tables, and the tables are searched for a ticket's name. If that gives 0, the
 * file name is searched for a bracketed id, and classify_title_id turns the outcome into a
 * verdict. No state is kept between calls.
 */
#include "setup/packages.hpp"

#include <SDL3/SDL_iostream.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/utf8_path.hpp"
#include "setup/file_access.hpp"
#include "setup/file_names.hpp"

namespace fs = std::filesystem;

namespace {

// The name part takes 32 characters and ".tik" the other 4; the id is read from the first 16.
constexpr std::size_t ticket_name_length = 36;
constexpr std::size_t title_id_digits = 16;
constexpr std::string_view ticket_extension = ".tik";
constexpr std::string_view keys_entry_name = "header_key";

uint32_t read_u32le(const unsigned char* bytes)
{
    // The casts widen each byte before shifting, so the top byte cannot run into an int's sign
    // bit.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Returns -1 for a non-digit because 0 is a valid digit value.
int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 16 hex digits as a number; 0 when any character is no hex digit.
uint64_t parse_title_id(std::string_view digits)
{
    uint64_t id = 0;
    for (const char c : digits.substr(0, title_id_digits)) {
        const int value = hex_value(c);
        if (value < 0) return 0;
        // Sixteen digits of four bits fill the 64-bit id exactly, so nothing is shifted out.
        id = id << 4 | static_cast<uint64_t>(value);
    }
    return id;
}

void append_packages(const fs::path& folder, bool this_folder_only, std::vector<std::string>& found)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        std::error_code status_error;
        const fs::file_status status = entry.status(status_error); // follows links; a broken one is an error
        if (status_error) continue;
        if (fs::is_directory(status)) {
            // Passing true stops the search below direct subfolders, so linked folders cannot form
            // an endless loop.
            if (!this_folder_only) append_packages(entry.path(), true, found);
        } else if (fs::is_regular_file(status) && is_package_name(utf8_from_path(entry.path().filename()))) {
            found.push_back(utf8_from_path(entry.path()));
        }
    }
}

} // namespace

PackageVerdict classify_title_id(uint64_t id)
{
    if (id == 0) return {PackageKind::Unreadable, 0};
    for (const GameRelease& release : game_releases) {
        if (id == release.base_id) return {PackageKind::BaseGame, release.base_id};
        if (id == release.base_id + update_id_offset) return {PackageKind::UpdatePackage, release.base_id};
        // Drops the last three hex digits, so each id from base + 0x1000 to base + 0x1FFF matches:
        // for the second release 0x0100B3D40C71F005 becomes 0x0100B3D40C71F000.
        if ((id & ~uint64_t{0xFFF}) == release.base_id + dlc_id_offset) return {PackageKind::DlcPackage, release.base_id};
    }
    return {PackageKind::OtherTitle, 0};
}

std::optional<Pfs0Header> parse_pfs0_header(const unsigned char* bytes, std::size_t size)
{
    if (size < pfs0_header_size || std::string_view(reinterpret_cast<const char*>(bytes), 4) != "PFS0")
        return std::nullopt;
    const Pfs0Header header{read_u32le(bytes + 4), read_u32le(bytes + 8)};
    // Checked before a buffer is sized from these counts, which come straight from the file.
    if (header.entry_count >= pfs0_entry_limit || header.name_table_size >= pfs0_name_table_limit) return std::nullopt;
    return header;
}

// size is what was really read; tables shorter than the header promises give 0 rather than a
// partial search.
uint64_t title_id_from_pfs0_tables(const Pfs0Header& header, const unsigned char* tables, std::size_t size)
{
    const std::size_t entries_size = std::size_t{header.entry_count} * pfs0_entry_size;
    if (header.entry_count >= pfs0_entry_limit || header.name_table_size >= pfs0_name_table_limit ||
        size < entries_size + header.name_table_size)
        return 0;
    const std::string_view names(reinterpret_cast<const char*>(tables + entries_size), header.name_table_size);
    for (uint32_t i = 0; i < header.entry_count; ++i) {
        const uint32_t name_offset = read_u32le(tables + std::size_t{i} * pfs0_entry_size + 16);
        // An offset outside the name table skips this entry alone; a later ticket can still supply
        // the id.
        if (name_offset >= names.size()) continue;
        std::string_view name = names.substr(name_offset);
        name = name.substr(0, name.find('\0'));
        // Testing the length first keeps substr(32) from throwing. The extension must be in lower
        // case.
        if (name.size() != ticket_name_length || name.substr(32) != ticket_extension) continue;
        if (const uint64_t id = parse_title_id(name)) return id;
    }
    return 0;
}

uint64_t read_title_id_from_package(const std::string& path)
{
    if (!is_regular_file_at(path)) return 0; // never open a FIFO or device: it could block
    SDL_IOStream* file = SDL_IOFromFile(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::array<unsigned char, pfs0_header_size> head{};
    std::optional<Pfs0Header> header;
    if (SDL_ReadIO(file, head.data(), head.size()) == head.size()) header = parse_pfs0_header(head.data(), head.size());
    uint64_t id = 0;
    if (header) {
        std::vector<unsigned char> tables(std::size_t{header->entry_count} * pfs0_entry_size + header->name_table_size);
        std::size_t got = 0;
        // A read may return only part of what was asked. Zero ends the loop, at the end of the
        // file or on an error, and got then tells the parser how much is valid.
        while (got < tables.size()) {
            const std::size_t read = SDL_ReadIO(file, tables.data() + got, tables.size() - got);
            if (read == 0) break;
            got += read;
        }
        id = title_id_from_pfs0_tables(*header, tables.data(), got);
    }
    SDL_CloseIO(file);
    return id;
}

uint64_t read_title_id_from_name(const std::string& path)
{
    const std::string name = file_name_of(path);
    for (std::size_t open = name.find('['); open != std::string::npos; open = name.find('[', open + 1)) {
        const std::size_t close = open + title_id_digits + 1;
        // The bounds test protects the index. With "[" at 5 the digits take 6 to 21 and "]" must
        // be at 22.
        if (close >= name.size() || name[close] != ']') continue;
        // Brackets around 16 characters that are not all hex digits give 0, and the search moves
        // on to the next "[".
        if (const uint64_t id = parse_title_id(std::string_view(name).substr(open + 1, title_id_digits))) return id;
    }
    return 0;
}

uint64_t package_title_id(const std::string& path)
{
    const uint64_t id = read_title_id_from_package(path);
    return id != 0 ? id : read_title_id_from_name(path);
}

PackageVerdict identify_package(const std::string& path)
{
    // Separates "no file" from "no id": without this check a missing path would end as Unreadable.
    if (!is_regular_file_at(path)) return {};
    return classify_title_id(package_title_id(path));
}

bool is_prod_keys(const std::string& path)
{
    std::optional<std::string> head = read_file_head(path, keys_scan_bytes);
    if (!head) return false;
    // Lowering makes the search ignore case but duplicates the text, so both strings have to be
    // wiped.
    std::string lowered = ascii_lowercase(*head);
    const bool found = lowered.find(keys_entry_name) != std::string::npos;
    // Whatever was read may hold key values: wipe it before the memory is released.
    std::fill(head->begin(), head->end(), '\0');
    std::fill(lowered.begin(), lowered.end(), '\0');
    return found;
}

std::vector<std::string> list_packages(const std::string& folder, bool this_folder_only)
{
    std::vector<std::string> found;
    // An empty folder text gives an empty list without touching the file system.
    if (!folder.empty()) append_packages(path_from_utf8(folder), this_folder_only, found);
    return found;
}
