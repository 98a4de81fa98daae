#pragma once
// Readers for the icon's file formats, written independently of the icon maker so the tests judge its output:
// .ico directories, PNG headers and pixels (libpng), and the resources of a Windows (PE) executable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The whole file; false when it cannot be read.
bool read_file(const std::string& path, Bytes& bytes);

struct IcoEntry {
    int width = 0; // the size byte 0 already turned into 256
    int height = 0;
    int planes = 0;
    int bit_count = 0;
    std::uint32_t offset = 0;
    Bytes image;
};

// The entries of an .ico file in directory order; false with the reason when the file is not a well-formed icon
// (header, entry count, an image reaching past the end).
bool parse_ico(const Bytes& file, std::vector<IcoEntry>& entries, std::string& error);

struct PngHeader {
    bool valid = false; // PNG signature followed by an IHDR chunk
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0; // 6: RGBA
};

PngHeader png_header(const Bytes& png);

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data; // straight alpha, 4 bytes a pixel, rows top to bottom

    Rgba at(int x, int y) const;
};

bool decode_png(const Bytes& png, RgbaPixels& pixels, std::string& error);

// One resource of a PE executable. Types and ids are numeric unless named (then `name` holds the name).
struct PeResource {
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t language = 0;
    Bytes data;
};

// Every resource in the executable's resource directory (type, name or id, language); false with the reason when the
// file is not a PE image or its resource tree points outside the file.
bool read_pe_resources(const Bytes& exe, std::vector<PeResource>& resources, std::string& error);

inline constexpr std::uint32_t resource_type_icon = 3;
inline constexpr std::uint32_t resource_type_group_icon = 14;
inline constexpr std::uint32_t resource_type_version = 16;
inline constexpr std::uint32_t resource_type_manifest = 24;

struct GroupIconEntry {
    int width = 0; // 0 already turned into 256
    int height = 0;
    int planes = 0;
    int bit_count = 0;
    std::uint32_t bytes = 0;
    std::uint16_t icon_id = 0; // the RT_ICON resource holding the image
};

// The entries of an RT_GROUP_ICON resource.
bool parse_group_icon(const Bytes& data, std::vector<GroupIconEntry>& entries, std::string& error);
