/*
 * Decodes .ico directories, icon groups, PNG headers and the resource tree of a PE executable from
 * bytes in memory, and leaves PNG pixels to libpng. The hand-written parsers read through one
 * bounds-checked reader whose flag stays cleared after the first miss, so many reads can share a
 * single check. The resource reader first collects the section table, because resource data is
 * located by memory address and has to be mapped to a file offset, and then walks the three
 * directory levels. Entries gathered before a failure stay in the output list, so callers must go
 * by the returned result.
 */
#include "icon_readers.hpp"

#include <png.h>

#include <fstream>
#include <iterator>

namespace {

// Little- and big-endian reads that fail softly: out of range reads give 0 and clear `ok`.
struct Reader {
    // A reference, not a copy: the vector must outlive the reader.
    const Bytes& bytes;
    // Nothing sets this back to true, so one check after a series of reads covers all of them.
    bool ok = true;

    bool has(std::size_t at, std::size_t count)
    {
        // Testing `at` first keeps the subtraction from wrapping, and `at + count` is never formed
        // because it could overflow. With 10 bytes, a read of 4 at offset 8 fails since only 2
        // remain.
        if (at <= bytes.size() && count <= bytes.size() - at) return true;
        ok = false;
        return false;
    }
    std::uint32_t u8(std::size_t at) { return has(at, 1) ? bytes[at] : 0; }
    std::uint32_t le16(std::size_t at) { return has(at, 2) ? bytes[at] | bytes[at + 1] << 8 : 0; }
    std::uint32_t le32(std::size_t at)
    {
        // All four bytes are checked up front, so a value cut off by the end reads as 0 instead of
        // as its lower half. The bytes 78 56 34 12 give 0x5678 and 0x1234, joined to 0x12345678.
        return has(at, 4) ? le16(at) | static_cast<std::uint32_t>(le16(at + 2)) << 16 : 0;
    }
    std::uint32_t be32(std::size_t at)
    {
        if (!has(at, 4)) return 0;
        // The top byte is widened to unsigned before the shift; as a promoted int, a byte of 0x80
        // or more would not fit after moving up 24 bits.
        return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    }
    // An empty result alone does not mean failure, because a count of 0 inside the file is valid.
    // `ok` tells the two apart.
    Bytes slice(std::size_t at, std::size_t count)
    {
        if (!has(at, count)) return {};
        return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
};

// A failed read also yields 0 and so becomes 256 here, which is why callers must consult the
// reader's flag before trusting a dimension.
int icon_dimension(std::uint32_t byte)
{
    return byte == 0 ? 256 : static_cast<int>(byte);
}

} // namespace

bool read_file(const std::string& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Replaces whatever the vector held. An empty file is a success with no bytes.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool parse_ico(const Bytes& file, std::vector<IcoEntry>& entries, std::string& error)
{
    Reader r{file};
    entries.clear();
    if (r.le16(0) != 0 || r.le16(2) != 1 || !r.ok) {
        error = "no icon header (reserved 0, type 1)";
        return false;
    }
    const std::uint32_t count = r.le16(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The directory header takes 6 bytes and each entry 16, so entry 2 starts at 38.
        const std::size_t at = 6 + 16 * static_cast<std::size_t>(i);
        IcoEntry entry;
        entry.width = icon_dimension(r.u8(at));
        entry.height = icon_dimension(r.u8(at + 1));
        entry.planes = static_cast<int>(r.le16(at + 4));
        entry.bit_count = static_cast<int>(r.le16(at + 6));
        const std::uint32_t size = r.le32(at + 8);
        entry.offset = r.le32(at + 12);
        entry.image = r.slice(entry.offset, size);
        // Checked before the entry is stored, so an entry whose fields or image run past the end
        // is not added.
        if (!r.ok) {
            error = "entry " + std::to_string(i) + " reaches past the end of the file";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

PngHeader png_header(const Bytes& png)
{
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Reader r{png};
    PngHeader header;
    for (std::size_t i = 0; i < sizeof signature; ++i) {
        // Reads past the end give 0, and no signature byte is 0, so a file that is too short is
        // refused here without a separate length check.
        if (r.u8(i) != signature[i]) return header;
    }
    // The first chunk: length 13, type "IHDR", then width, height, bit depth, colour type.
    if (r.be32(8) != 13 || r.be32(12) != 0x49484452u) return header;
    // The 8 signature bytes, 4 of length and 4 of type put the width at 16. `valid` is set last,
    // from the reader's flag, so a file cut inside these fields is not accepted; chunk checksums
    // and pixel data are not examined.
    header.width = r.be32(16);
    header.height = r.be32(20);
    header.bit_depth = static_cast<int>(r.u8(24));
    header.colour_type = static_cast<int>(r.u8(25));
    header.valid = r.ok;
    return header;
}

Rgba RgbaPixels::at(int x, int y) const
{
    // The caller must keep x and y inside the image. At a width of 256, pixel (3, 2) starts at
    // byte (2 * 256 + 3) * 4 = 2060.
    const std::uint8_t* p = &data[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool decode_png(const Bytes& png, RgbaPixels& pixels, std::string& error)
{
    // libpng's simplified interface requires a zeroed structure with its version set before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
        error = image.message;
        return false;
    }
    // Has to come before the buffer is sized: `PNG_IMAGE_SIZE` depends on the chosen format, and
    // libpng converts other colour types to it. A 3 by 2 image takes 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.data.assign(PNG_IMAGE_SIZE(image), 0);
    // The row stride of 0 asks for tightly packed rows from top to bottom, which is what
    // `RgbaPixels::at` assumes.
    if (png_image_finish_read(&image, nullptr, pixels.data.data(), 0, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

namespace {

// The same bit has two uses: in an entry's key it marks an offset to a name, in its target an
// offset to another directory.
constexpr std::uint32_t subdirectory_bit = 0x80000000u;

struct Section {
    std::uint32_t virtual_address = 0;
    std::uint32_t virtual_size = 0;
    std::uint32_t raw_offset = 0;
    std::uint32_t raw_size = 0;
};

// Carries the state shared by the recursive walk. `sections`, `resource_base` and `out` must be
// filled in before `walk` is called.
struct PeImage {
    Reader& r;
    std::vector<Section> sections;
    std::size_t resource_base = 0; // file offset of the resource directory
    std::vector<PeResource>* out = nullptr;
    std::string error;

    // The file offset of an address inside a section's stored bytes; false for addresses with no bytes in the file.
    bool file_offset(std::uint32_t rva, std::uint32_t size, std::size_t& offset) const
    {
        for (const Section& s : sections) {
            if (rva < s.virtual_address) continue;
            // Held in 64 bits so that adding the size cannot wrap. With a section at address
            // 0x3000 stored at 0x1200, address 0x3010 lies 0x10 in and maps to 0x1210.
            const std::uint64_t into = rva - s.virtual_address;
            if (into + size > s.raw_size) continue;
            offset = s.raw_offset + static_cast<std::size_t>(into);
            return true;
        }
        return false;
    }

    std::string name_at(std::uint32_t offset)
    {
        const std::size_t at = resource_base + offset;
        const std::uint32_t length = r.le16(at);
        std::string name;
        // The name is a count followed by 16-bit units without a terminator. Only the low seven
        // bits are kept, so just ASCII names come back unchanged.
        for (std::uint32_t i = 0; i < length && r.ok; ++i) name += static_cast<char>(r.le16(at + 2 + 2 * i) & 0x7F);
        return name;
    }

    // Walks one directory level: 0 types, 1 names or ids, 2 languages.
    bool walk(std::uint32_t offset, int level, PeResource current)
    {
        const std::size_t at = resource_base + offset;
        // Named entries and numbered entries are counted separately but stored in one run, 8 bytes
        // each, after the 16-byte directory header.
        const std::uint32_t count = r.le16(at + 12) + r.le16(at + 14);
        for (std::uint32_t i = 0; i < count && r.ok; ++i) {
            const std::size_t entry = at + 16 + 8 * static_cast<std::size_t>(i);
            const std::uint32_t key = r.le32(entry);
            const std::uint32_t target = r.le32(entry + 4);
            PeResource next = current;
            if (level == 0) {
                // A named type is recorded as 0 and so matches none of the numeric type constants.
                next.type = key & subdirectory_bit ? 0 : key;
            } else if (level == 1) {
                if (key & subdirectory_bit) {
                    next.name = name_at(key & ~subdirectory_bit);
                } else {
                    next.id = key;
                }
            } else {
                next.language = key;
            }
            const bool is_directory = (target & subdirectory_bit) != 0;
            if (level < 2) {
                if (!is_directory) return fail("a resource leaf sits above the language level");
                if (!walk(target & ~subdirectory_bit, level + 1, next)) return false;
                continue;
            }
            if (is_directory) return fail("the resource tree is deeper than type, name and language");
            // Offsets in the tree count from the resource base, but the data entry they lead to
            // holds a memory address, which has to go through the section table.
            const std::size_t data_entry = resource_base + target;
            const std::uint32_t rva = r.le32(data_entry);
            const std::uint32_t size = r.le32(data_entry + 4);
            std::size_t data_at = 0;
            if (!file_offset(rva, size, data_at)) return fail("resource data outside the file's sections");
            next.data = r.slice(data_at, size);
            out->push_back(std::move(next));
        }
        return r.ok || fail("the resource directory reaches past the end of the file");
    }

    bool fail(const std::string& why)
    {
        error = why;
        return false;
    }
};

} // namespace

bool read_pe_resources(const Bytes& exe, std::vector<PeResource>& resources, std::string& error)
{
    Reader r{exe};
    resources.clear();
    if (r.le16(0) != 0x5A4D) { // "MZ"
        error = "no MZ header";
        return false;
    }
    // The DOS header stores the offset of the PE signature at 0x3C; the header fields below are
    // counted from there.
    const std::uint32_t pe = r.le32(0x3C);
    if (r.le32(pe) != 0x00004550) { // "PE\0\0"
        error = "no PE signature";
        return false;
    }
    const std::uint32_t section_count = r.le16(pe + 6);
    const std::uint32_t optional_size = r.le16(pe + 20);
    const std::size_t optional = pe + 24;
    const std::uint32_t magic = r.le16(optional);
    std::size_t directories = 0;
    std::uint32_t directory_count = 0;
    // The two formats differ in the width of some fields, which moves the directory count from 92
    // to 108. In both, the directories follow right after that 4-byte count.
    if (magic == 0x20B) { // PE32+
        directory_count = r.le32(optional + 108);
        directories = optional + 112;
    } else if (magic == 0x10B) { // PE32
        directory_count = r.le32(optional + 92);
        directories = optional + 96;
    } else {
        error = "unknown optional header";
        return false;
    }
    constexpr std::uint32_t resource_directory = 2;
    if (directory_count <= resource_directory) {
        error = "no resource directory entry";
        return false;
    }
    const std::uint32_t resource_rva = r.le32(directories + 8 * resource_directory);

    PeImage image{r};
    // The section table starts after the declared size of the optional header, not after a fixed
    // length.
    const std::size_t table = optional + optional_size;
    for (std::uint32_t i = 0; i < section_count; ++i) {
        const std::size_t at = table + 40 * static_cast<std::size_t>(i);
        // The values follow the order of `Section`'s members, not that of the file, where the
        // virtual size at 8 comes before the address at 12.
        image.sections.push_back({r.le32(at + 12), r.le32(at + 8), r.le32(at + 20), r.le32(at + 16)});
    }
    // One check covers the header reads above, before any of the addresses are used.
    if (!r.ok) {
        error = "the headers reach past the end of the file";
        return false;
    }
    // Asks for 16 bytes so that at least the root directory's header lies in the file.
    if (resource_rva == 0 || !image.file_offset(resource_rva, 16, image.resource_base)) {
        error = "the executable has no resources";
        return false;
    }
    image.out = &resources;
    if (!image.walk(0, 0, PeResource{})) {
        error = image.error;
        return false;
    }
    return true;
}

bool parse_group_icon(const Bytes& data, std::vector<GroupIconEntry>& entries, std::string& error)
{
    Reader r{data};
    entries.clear();
    if (r.le16(0) != 0 || r.le16(2) != 1 || !r.ok) {
        error = "no icon group header (reserved 0, type 1)";
        return false;
    }
    const std::uint32_t count = r.le16(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Like an .ico entry, but 14 bytes long: a 2-byte resource id takes the place of the
        // 4-byte file offset, so entry 1 starts at 20.
        const std::size_t at = 6 + 14 * static_cast<std::size_t>(i);
        GroupIconEntry entry;
        entry.width = icon_dimension(r.u8(at));
        entry.height = icon_dimension(r.u8(at + 1));
        entry.planes = static_cast<int>(r.le16(at + 4));
        entry.bit_count = static_cast<int>(r.le16(at + 6));
        entry.bytes = r.le32(at + 8);
        entry.icon_id = static_cast<std::uint16_t>(r.le16(at + 12));
        entries.push_back(entry);
    }
    // Checking once at the end is enough, as the 16-bit count bounds the loop. On failure the list
    // may hold entries filled from zeros.
    if (!r.ok) {
        error = "the icon group reaches past the end of its data";
        return false;
    }
    return true;
}
