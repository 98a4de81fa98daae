/*
 * Encodes RGBA pixels as PNG bytes in memory and packs finished PNGs into one icon container. The
 * two functions share no state: each image is encoded first, then pack_ico copies the results in
 * unchanged and unchecked. Multi-byte icon fields are written byte by byte, so the output does not
 * depend on the host's byte order.
 */
#include "icon_files.hpp"

#include <png.h>

std::vector<std::uint8_t> encode_png(const RgbaImage& image, std::string& error)
{
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.width);
    info.height = static_cast<png_uint_32>(image.height);
    info.format = PNG_FORMAT_RGBA;
    const png_int_32 stride = image.width * 4;

    // The first call only measures, the second writes.
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> png;
    if (png_image_write_to_memory(&info, nullptr, &size, 0, image.pixels.data(), stride, nullptr) != 0) {
        png.resize(size);
        if (png_image_write_to_memory(&info, png.data(), &size, 0, image.pixels.data(), stride, nullptr) != 0) {
            // The second call sets size to the bytes really written, so the buffer is cut to that
            // length.
            png.resize(size);
            return png;
        }
    }
    error = info.message;
    png_image_free(&info);
    return {};
}

namespace {

// Low byte first: 0x0120 becomes 20 01.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

constexpr std::uint32_t header_bytes = 6; // reserved, type, count
constexpr std::uint32_t entry_bytes = 16;
constexpr std::uint32_t type_icon = 1;
constexpr std::uint32_t bits_per_pixel = 32;

} // namespace

std::vector<std::uint8_t> pack_ico(const std::vector<IcoImage>& images)
{
    const auto count = static_cast<std::uint32_t>(images.size());
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, type_icon);
    put16(out, count);

    // Payloads start right after the directory: with seven images, at 6 + 16 * 7 = 118. Each later
    // offset adds the preceding PNG's length.
    std::uint32_t offset = header_bytes + entry_bytes * count;
    for (const IcoImage& image : images) {
        // A size byte of 0 stands for 256, the largest size the format knows.
        const auto size_byte = static_cast<std::uint8_t>(image.size >= 256 ? 0 : image.size);
        out.push_back(size_byte); // width
        out.push_back(size_byte); // height
        out.push_back(0);         // palette colours: none
        out.push_back(0);         // reserved
        put16(out, 1);            // colour planes
        put16(out, bits_per_pixel);
        put32(out, static_cast<std::uint32_t>(image.png.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    // Must keep the directory's order with nothing in between, or the offsets above point at the
    // wrong bytes.
    for (const IcoImage& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
    return out;
}
