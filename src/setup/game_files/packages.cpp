#include "setup/game_files/packages.hpp"

#include <SDL3/SDL_iostream.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/file_read.hpp"
#include "platform/utf8_path.hpp"
#include "setup/game_files/cartridge_image.hpp"
#include "setup/game_files/file_access.hpp"
#include "setup/game_files/file_names.hpp"
#include "setup/game_files/table_bytes.hpp"
#include "setup/game_files/package_source.hpp"
#include "setup/game_files/split_parts.hpp"
#include "text/hex_digits.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t head_read_bytes = 4096;
static_assert(head_read_bytes >= cartridge_header_bytes && head_read_bytes > pfs0_header_size);

constexpr std::string_view keys_entry_name = "header_key";


// a + b, or the largest value when that does not fit: a table that names such an end is never complete.
uint64_t saturating_add(uint64_t a, uint64_t b)
{
    // Comparing with UINT64_MAX - b finds the overflow without causing it, where a wrapped sum
    // would look like a small, valid end.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Where the ticket data starts after each signature type (type, signature and padding to 0x40 bytes).
struct SignatureLayout {
    uint32_t type;
    // Counted from the ticket's start, type field included: 0x010004 gives 4 + 0x100 + 0x3C =
    // 0x140.
    uint32_t data_offset;
};
constexpr SignatureLayout signature_layouts[] = {
    {0x010000, 4 + 0x200 + 0x3C}, // RSA-4096 SHA-1
    {0x010001, 4 + 0x100 + 0x3C}, // RSA-2048 SHA-1
    {0x010002, 4 + 0x3C + 0x40},  // ECDSA SHA-1
    {0x010003, 4 + 0x200 + 0x3C}, // RSA-4096 SHA-256
    {0x010004, 4 + 0x100 + 0x3C}, // RSA-2048 SHA-256, what the game's tickets use
    {0x010005, 4 + 0x3C + 0x40},  // ECDSA SHA-256
    {0x010006, 4 + 0x14 + 0x28},  // HMAC SHA-1
};
constexpr std::size_t ticket_key_generation_at = 0x145; // in the ticket data: the master key revision
constexpr std::string_view master_key_prefix = "master_key_";


bool listed(std::string_view name, DumpNames names)
{
    return is_package_name(name) || (names == DumpNames::AnyForm && is_other_dump_name(name));
}

void append_packages(const fs::path& folder, bool this_folder_only, DumpNames names, std::vector<std::string>& found)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        std::error_code status_error;
        const fs::file_status status = entry.status(status_error); // follows links; a broken one is an error
        if (status_error) continue;
        const std::string path = utf8_from_path(entry.path());
        if (fs::is_directory(status)) {
            if (split_parts_of(path)) found.push_back(path);
            else if (!this_folder_only) append_packages(entry.path(), true, names, found);
        } else if (fs::is_regular_file(status) && listed(utf8_from_path(entry.path().filename()), names)) {
            found.push_back(path);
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
        // Clearing the low 12 bits maps the whole DLC range to its start: 0x0100A7C2095D9003
        // becomes 0x0100A7C2095D9000, the first base plus 0x1000. A base or update id keeps its
        // base in this test and so cannot match.
        if ((id & ~uint64_t{0xFFF}) == release.base_id + dlc_id_offset) return {PackageKind::DlcPackage, release.base_id};
    }
    return {PackageKind::OtherTitle, 0};
}

std::optional<Pfs0Header> parse_pfs0_header(const unsigned char* bytes, std::size_t size)
{
    // The size test has to come first, as the signature and both counts are read without further
    // checks.
    if (size < pfs0_header_size || std::string_view(reinterpret_cast<const char*>(bytes), 4) != "PFS0")
        return std::nullopt;
    const Pfs0Header header{read_u32le(bytes + 4), read_u32le(bytes + 8)};
    // These limits also bound the buffers sized from the header: at most 1023 * 24 + 65535 = 90087
    // bytes.
    if (header.entry_count >= pfs0_entry_limit || header.name_table_size >= pfs0_name_table_limit) return std::nullopt;
    return header;
}

Pfs0Contents pfs0_contents(const Pfs0Header& header, const unsigned char* tables, std::size_t size)
{
    Pfs0Contents contents;
    const std::size_t entries_size = std::size_t{header.entry_count} * pfs0_entry_size;
    const uint64_t data_start = pfs0_header_size + entries_size + header.name_table_size;
    contents.data_end = data_start;
    if (header.entry_count >= pfs0_entry_limit || header.name_table_size >= pfs0_name_table_limit ||
        size < entries_size + header.name_table_size)
        return contents;
    const std::string_view names(reinterpret_cast<const char*>(tables + entries_size), header.name_table_size);
    for (uint32_t i = 0; i < header.entry_count; ++i) {
        const unsigned char* entry = tables + std::size_t{i} * pfs0_entry_size;
        const uint64_t offset = read_u64le(entry);
        const uint64_t entry_size = read_u64le(entry + 8);
        contents.data_end = std::max(contents.data_end, saturating_add(saturating_add(data_start, offset), entry_size));
        const std::string_view name = table_name_at(names, read_u32le(entry + 16));
        if (has_extension(name, compressed_content_extension)) contents.compressed = true;
        if (contents.title_id != 0) continue;
        if (const uint64_t id = title_id_of_ticket_name(name)) {
            contents.title_id = id;
            contents.ticket_offset = saturating_add(data_start, offset);
            contents.ticket_size = entry_size;
        }
    }
    return contents;
}

uint64_t title_id_from_pfs0_tables(const Pfs0Header& header, const unsigned char* tables, std::size_t size)
{
    return pfs0_contents(header, tables, size).title_id;
}

std::vector<Pfs0File> pfs0_files(const Pfs0Header& header, const unsigned char* tables, std::size_t size)
{
    std::vector<Pfs0File> files;
    const std::size_t entries_size = std::size_t{header.entry_count} * pfs0_entry_size;
    if (header.entry_count >= pfs0_entry_limit || header.name_table_size >= pfs0_name_table_limit ||
        size < entries_size + header.name_table_size)
        return files;
    const uint64_t data_start = pfs0_header_size + entries_size + header.name_table_size;
    const std::string_view names(reinterpret_cast<const char*>(tables + entries_size), header.name_table_size);
    for (uint32_t i = 0; i < header.entry_count; ++i) {
        const unsigned char* entry = tables + std::size_t{i} * pfs0_entry_size;
        const std::string_view name = table_name_at(names, read_u32le(entry + 16));
        files.push_back({std::string(name), saturating_add(data_start, read_u64le(entry)), read_u64le(entry + 8)});
    }
    return files;
}

std::optional<std::vector<Pfs0File>> read_package_files_in(SDL_IOStream* file)
{
    std::array<unsigned char, pfs0_header_size> head{};
    std::optional<Pfs0Header> header;
    if (SDL_ReadIO(file, head.data(), head.size()) == head.size()) header = parse_pfs0_header(head.data(), head.size());
    if (!header) return std::nullopt;
    std::vector<unsigned char> tables(std::size_t{header->entry_count} * pfs0_entry_size + header->name_table_size);
    if (SDL_ReadIO(file, tables.data(), tables.size()) != tables.size()) return std::nullopt;
    return pfs0_files(*header, tables.data(), tables.size());
}

std::optional<std::vector<Pfs0File>> read_package_files(const std::string& path)
{
    ReadOpen opened;
    SDL_IOStream* file = open_read_stream(path, opened);
    if (file == nullptr) return std::nullopt;
    std::optional<std::vector<Pfs0File>> files = read_package_files_in(file);
    SDL_CloseIO(file);
    return files;
}

int32_t ticket_key_generation(const unsigned char* ticket, std::size_t size)
{
    if (size < 4) return -1;
    const uint32_t type = read_u32le(ticket);
    for (const SignatureLayout& layout : signature_layouts) {
        if (layout.type != type) continue;
        // For type 0x010004 this is 0x140 + 0x145 = 0x285, so the ticket must have at least 0x286
        // bytes.
        const std::size_t at = layout.data_offset + ticket_key_generation_at;
        return at < size ? ticket[at] : -1;
    }
    return -1;
}

int32_t master_key_index(int32_t key_generation)
{
    // Generation 5 gives key 4. An unknown generation of -1 also gives 0, so a caller that must
    // tell it apart has to test before calling.
    return key_generation > 0 ? key_generation - 1 : 0;
}

namespace {

// The form a file's name gives when its header says nothing of it.
PackageForm form_by_name(const std::string& path)
{
    const std::string name = file_name_of(path);
    if (has_extension(name, cartridge_image_extension)) return PackageForm::CartridgeImage;
    if (has_extension(name, compressed_package_extension)) return PackageForm::CompressedPackage;
    if (has_extension(name, compressed_cartridge_extension)) return PackageForm::CompressedCartridge;
    return PackageForm::Package;
}

// The facts of a split package that its parts tell, whatever its header says.
void add_split_facts(const PackageSource& source, PackageFacts& facts)
{
    if (!source.split) return;
    facts.form = PackageForm::SplitPackage;
    facts.parts = static_cast<int32_t>(source.paths.size());
    facts.missing_part = source.missing_part;
}

// read_package_header for what is at path: the title id its tables name, and its facts.
uint64_t read_header_of(const std::string& path, const PackageSource& source, PackageFacts* facts,
                        TicketRead ticket_read)
{
    PackageFacts found;
    found.file_size = source.size;
    // One read holds a cartridge header, or a package's header with the tables of a few dozen entries: a search
    // opens each file once.
    PackageReader reader(source);
    std::array<unsigned char, head_read_bytes> head{};
    const std::size_t head_size = read_source_at(reader, 0, head.data(), head.size());
    uint64_t id = 0;
    if (const std::optional<Pfs0Header> header = parse_pfs0_header(head.data(), head_size)) {
        std::vector<unsigned char> tables(std::size_t{header->entry_count} * pfs0_entry_size + header->name_table_size);
        std::size_t got = std::min(tables.size(), head_size - pfs0_header_size);
        std::copy_n(head.data() + pfs0_header_size, got, tables.data());
        if (got < tables.size())
            got += read_source_at(reader, pfs0_header_size + got, tables.data() + got, tables.size() - got);
        const Pfs0Contents contents = pfs0_contents(*header, tables.data(), got);
        id = contents.title_id;
        found.data_end = contents.data_end;
        if (contents.compressed) found.form = PackageForm::CompressedPackage;
        // The ticket's few hundred bytes, only when asked for and when the file holds them.
        const std::size_t ticket_bytes =
            static_cast<std::size_t>(std::min<uint64_t>(contents.ticket_size, ticket_read_limit));
        if (facts != nullptr && ticket_read == TicketRead::Read && id != 0 && ticket_bytes > 0 &&
            contents.ticket_offset < found.file_size) {
            std::array<unsigned char, ticket_read_limit> ticket{};
            const std::size_t read = read_source_at(reader, contents.ticket_offset, ticket.data(), ticket_bytes);
            found.key_generation = ticket_key_generation(ticket.data(), read);
        }
    } else if (const std::optional<CartridgeContents> cartridge = read_cartridge_contents(reader)) {
        id = cartridge->title_id;
        found.form = cartridge->compressed ? PackageForm::CompressedCartridge : PackageForm::CartridgeImage;
    } else {
        found.form = form_by_name(path); // cut before its header, or damaged there
    }
    if (found.form == PackageForm::Package) add_split_facts(source, found);
    if (facts != nullptr) *facts = found;
    return id;
}

} // namespace

uint64_t read_package_header(const std::string& path, PackageFacts* facts, TicketRead ticket_read)
{
    if (facts != nullptr) *facts = {};
    const std::optional<PackageSource> source = package_source_of(path);
    return source ? read_header_of(path, *source, facts, ticket_read) : 0;
}

uint64_t read_title_id_from_name(const std::string& path)
{
    const std::string name = file_name_of(path);
    for (std::size_t open = name.find('['); open != std::string::npos; open = name.find('[', open + 1)) {
        const std::size_t close = open + title_id_digits + 1;
        if (close >= name.size() || name[close] != ']') continue;
        if (const uint64_t id = title_id_of_digits(std::string_view(name).substr(open + 1, title_id_digits))) return id;
    }
    return 0;
}

uint64_t package_title_id(const std::string& path)
{
    // The ticket's id goes first because a file can be renamed without its contents changing.
    const uint64_t id = read_package_header(path);
    return id != 0 ? id : read_title_id_from_name(path);
}

PackageVerdict identify_package(const std::string& path, PackageFacts* facts, TicketRead ticket)
{
    if (facts != nullptr) *facts = {};
    const std::optional<PackageSource> source = package_source_of(path);
    if (!source) return {};
    const uint64_t id = read_header_of(path, *source, facts, ticket);
    return classify_title_id(id != 0 ? id : read_title_id_from_name(path));
}

bool is_prod_keys(const std::string& path)
{
    const std::optional<uint64_t> size = regular_file_size(path); // a large file is no keys file: never read
    if (!size || *size > keys_file_limit) return false;
    std::optional<std::string> head = read_file_head(path, keys_file_limit);
    if (!head) return false;
    std::string lowered = ascii_lowercase(*head);
    const bool found = lowered.find(keys_entry_name) != std::string::npos;
    // Whatever was read may hold key values: wipe it before the memory is released.
    std::fill(head->begin(), head->end(), '\0');
    std::fill(lowered.begin(), lowered.end(), '\0');
    return found;
}

MasterKeyNames master_key_names(const std::string& path)
{
    MasterKeyNames names;
    std::optional<std::string> text = read_file_head(path, keys_file_limit);
    if (!text) return names;
    for (std::size_t start = 0; start < text->size();) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string_view line = std::string_view(*text).substr(start, end - start);
        // Moves past the newline; after a last line without one, start lies beyond the text and
        // the loop ends.
        start = end + 1;
        line = line.substr(0, line.find('=')); // the name only
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
        // The length test comes first and keeps the slice and both digit positions in range: 11
        // characters of prefix and exactly 2 digits.
        if (line.size() != master_key_prefix.size() + 2 || ascii_lowercase(std::string(line.substr(0, master_key_prefix.size()))) != master_key_prefix)
            continue;
        const int high = hex_digit_value(line[master_key_prefix.size()]);
        const int low = hex_digit_value(line[master_key_prefix.size() + 1]);
        // Two hex digits reach 255 at most, which fits the 256 bits. "master_key_0b" sets bit 11,
        // and a repeated name sets the same bit again.
        if (high >= 0 && low >= 0) names.set(static_cast<std::size_t>(high * 16 + low));
    }
    std::fill(text->begin(), text->end(), '\0'); // it held key values
    return names;
}

std::vector<std::string> list_packages(const std::string& folder, bool this_folder_only, DumpNames names)
{
    std::vector<std::string> found;
    if (!folder.empty()) append_packages(path_from_utf8(folder), this_folder_only, names, found);
    return found;
}
