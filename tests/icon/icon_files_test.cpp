// The icon maker's PNG encoder and .ico packer, read back with the tests' own readers.

#include "icon_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "icon_readers.hpp"

namespace {

// The size byte holds 1..255 as they are and 256 as 0; payloads follow the directory back to back, in order.
TEST(PackIco, SizesAtTheEdgesOfTheSizeByteAndContiguousPayloads)
{
    const std::vector<IcoImage> images = {
        {1, {0x01}},
        {255, {0x02, 0x03, 0x04}},
        {256, {0x05, 0x06}},
    };
    const Bytes ico = pack_ico(images);
    ASSERT_EQ(ico.size(), 6u + 16u * images.size() + 6u);
    EXPECT_EQ(ico[6 + 2 * 16], 0) << "256 is stored as 0";

    std::vector<IcoEntry> entries;
    std::string error;
    ASSERT_TRUE(parse_ico(ico, entries, error)) << error;
    ASSERT_EQ(entries.size(), images.size());
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(std::to_string(images[i].size) + " px");
        EXPECT_EQ(entries[i].width, images[i].size);
        EXPECT_EQ(entries[i].height, images[i].size);
        EXPECT_EQ(entries[i].offset, offset);
        EXPECT_TRUE(entries[i].image == images[i].png);
        offset += static_cast<std::uint32_t>(images[i].png.size());
    }
}

TEST(PackIco, NoImagesGiveAnEmptyDirectory)
{
    std::vector<IcoEntry> entries;
    std::string error;
    EXPECT_TRUE(parse_ico(pack_ico({}), entries, error)) << error;
    EXPECT_TRUE(entries.empty());
}

// Straight alpha survives the round trip unchanged, including colour under zero alpha and partial alpha.
TEST(EncodePng, RgbaRoundTripsExactly)
{
    RgbaImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {0xDE, 0xBA, 0x5C, 0xFF, 0x10, 0x22, 0x4E, 0x80, 0x00, 0x00, 0x00, 0x00,
                    0xFF, 0xFF, 0xFF, 0x01, 0x12, 0x34, 0x56, 0x00, 0xA8, 0x7C, 0x28, 0xFE};
    std::string error;
    const Bytes png = encode_png(image, error);
    ASSERT_FALSE(png.empty()) << error;

    const PngHeader header = png_header(png);
    ASSERT_TRUE(header.valid);
    EXPECT_EQ(header.width, 3u);
    EXPECT_EQ(header.height, 2u);
    EXPECT_EQ(header.bit_depth, 8);
    EXPECT_EQ(header.colour_type, 6);

    RgbaPixels decoded;
    ASSERT_TRUE(decode_png(png, decoded, error)) << error;
    EXPECT_EQ(decoded.data, image.pixels);
}

// The readers refuse what is not an icon or a PNG, so a broken file cannot pass for an empty or odd icon.
TEST(IconReaders, RejectMalformedFiles)
{
    const Bytes good_ico = pack_ico({{16, {0x89, 'P', 'N', 'G'}}});
    Bytes cursor = good_ico;
    cursor[2] = 2; // type 2 is a cursor
    Bytes truncated = good_ico;
    truncated.pop_back();
    const struct {
        const char* what;
        Bytes file;
    } icos[] = {{"empty file", {}}, {"cursor", cursor}, {"image past the end", truncated}};
    for (const auto& c : icos) {
        std::vector<IcoEntry> entries;
        std::string error;
        EXPECT_FALSE(parse_ico(c.file, entries, error)) << c.what;
    }

    RgbaImage pixel;
    pixel.width = 1;
    pixel.height = 1;
    pixel.pixels = {1, 2, 3, 4};
    std::string error;
    Bytes png = encode_png(pixel, error);
    ASSERT_FALSE(png.empty()) << error;
    Bytes wrong_first_chunk = png;
    wrong_first_chunk[12] = 'X'; // IHDR must come first
    const struct {
        const char* what;
        Bytes file;
    } pngs[] = {{"empty file", {}},
                {"signature only", Bytes(png.begin(), png.begin() + 8)},
                {"first chunk not IHDR", wrong_first_chunk}};
    for (const auto& c : pngs) EXPECT_FALSE(png_header(c.file).valid) << c.what;
    EXPECT_TRUE(png_header(png).valid);

    std::vector<PeResource> resources;
    const Bytes no_pe = {'M', 'Z', 0, 0};
    EXPECT_FALSE(read_pe_resources(no_pe, resources, error));
    EXPECT_FALSE(read_pe_resources(png, resources, error));
}

} // namespace
