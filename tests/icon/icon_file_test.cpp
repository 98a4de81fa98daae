// The application icon as the build draws it: the .ico and its PNG images, the stand-alone PNGs and the Linux window
// icon embedded into the program.

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window_icon.hpp"
#include "icon_layout.hpp"
#include "icon_readers.hpp"
#include "ui/palette.hpp"

#ifndef CFT_APP_ICON_DIR
#error "CFT_APP_ICON_DIR must name the folder the icon maker writes into"
#endif

namespace {

// The order counts as much as the values: the tests pair this list with the directory entries
// index by index, and 256 standing last is why `entries.back()` can serve as the largest image
// further down.
constexpr int expected_sizes[] = {16, 24, 32, 48, 64, 128, 256};

std::string icon_file(const std::string& name)
{
    return std::string(CFT_APP_ICON_DIR) + "/" + name;
}

// An unreadable file is recorded as a failure, but the bytes are still returned, since the fatal
// ASSERT macros cannot be used in a function that returns a value. The calling test therefore runs
// on, usually with an empty vector.
Bytes load(const std::string& path)
{
    Bytes bytes;
    EXPECT_TRUE(read_file(path, bytes)) << "cannot read " << path;
    return bytes;
}

// After a parse failure this still returns the entries read before the bad one, possibly none.
// Tests that call `back()` assert first that the list is not empty.
std::vector<IcoEntry> load_ico()
{
    std::vector<IcoEntry> entries;
    std::string error;
    EXPECT_TRUE(parse_ico(load(icon_file("app.ico")), entries, error)) << error;
    return entries;
}

// If libpng rejects the data at the start, the result keeps width 0 and holds no pixels. `at()`
// has no bounds check, so code using fixed coordinates has to confirm the size first.
RgbaPixels decode(const Bytes& png)
{
    RgbaPixels pixels;
    std::string error;
    EXPECT_TRUE(decode_png(png, pixels, error)) << error;
    return pixels;
}

// Unpacks a colour with red in the lowest byte and alpha in the highest. The shift binds tighter
// than the mask, so 0xFF5CBADE gives r 0xDE, g 0xBA, b 0x5C and a 0xFF.
Rgba rgba_of(ImU32 colour)
{
    return {static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
            static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 24)};
}

TEST(AppIcon, IcoHoldsOneRgbaPngForEachSize)
{
    const std::vector<IcoEntry> entries = load_ico();
    // Fatal, because the loop below indexes `expected_sizes` by entry number and a longer
    // directory would run past its end.
    ASSERT_EQ(entries.size(), std::size(expected_sizes));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IcoEntry& entry = entries[i];
        const int size = expected_sizes[i];
        SCOPED_TRACE("entry " + std::to_string(i) + ", " + std::to_string(size) + " px");
        EXPECT_EQ(entry.width, size);
        EXPECT_EQ(entry.height, size);
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bit_count, 32);
        const PngHeader header = png_header(entry.image);
        ASSERT_TRUE(header.valid) << "the payload is not a PNG";
        EXPECT_EQ(header.width, static_cast<std::uint32_t>(size));
        EXPECT_EQ(header.height, static_cast<std::uint32_t>(size));
        EXPECT_EQ(header.bit_depth, 8);
        // Colour type 6 at 8 bits per channel means four bytes a pixel, which agrees with the 32
        // bits the directory entry declares.
        EXPECT_EQ(header.colour_type, 6);
    }
}

TEST(AppIcon, IcoImagesFollowTheDirectoryWithoutOverlap)
{
    const std::vector<IcoEntry> entries = load_ico();
    ASSERT_FALSE(entries.empty());
    // `end` is the first byte an image may occupy: the 6-byte header plus 16 bytes per entry, so 6
    // + 16 * 7 = 118 for seven images.
    std::uint32_t end = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    for (const IcoEntry& entry : entries) {
        // A gap before an image is accepted here, only an overlap fails. Images stored in another
        // order than the directory's fail too, because `end` follows the entries in turn.
        EXPECT_GE(entry.offset, end) << entry.width << " px image overlaps what comes before it";
        end = entry.offset + static_cast<std::uint32_t>(entry.image.size());
    }
    EXPECT_EQ(end, load(icon_file("app.ico")).size()) << "bytes after the last image";
}

TEST(AppIcon, StandAlonePngsAreTheIcoImages)
{
    const std::vector<IcoEntry> entries = load_ico();
    for (const IcoEntry& entry : entries) {
        SCOPED_TRACE(std::to_string(entry.width) + " px");
        // Compares the encoded bytes, not the decoded pixels: a PNG of the same picture compressed
        // differently would fail.
        EXPECT_TRUE(load(icon_file("app-" + std::to_string(entry.width) + ".png")) == entry.image);
    }
}

// Every size: the emblem fills most of the square but leaves its outermost pixels transparent, and it sits in the
// middle left to right (the emblem is mirror-symmetric, so the alpha-weighted mean column is the square's middle).
TEST(AppIcon, EmblemFillsTheSquareInsideATransparentBorder)
{
    for (const IcoEntry& entry : load_ico()) {
        SCOPED_TRACE(std::to_string(entry.width) + " px");
        const RgbaPixels image = decode(entry.image);
        ASSERT_EQ(image.width, entry.width);
        // The bounds start inverted, so an image without a visible pixel gives a height of -1 - 16
        // + 1 = -16 at 16 px and fails the size check below.
        int top = image.height;
        int bottom = -1;
        double alpha_sum = 0.0;
        double weighted_x = 0.0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int alpha = image.at(x, y).a;
                const bool border = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
                if (border) {
                    EXPECT_EQ(alpha, 0) << "at " << x << "," << y;
                }
                if (alpha > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
                alpha_sum += alpha;
                // Half a pixel is added to measure from the pixel's centre. At 16 px, the mirrored
                // columns 0 and 15 count as 0.5 and 15.5 and average to 8, exactly half the width.
                weighted_x += alpha * (x + 0.5);
            }
        }
        // Integer division rounds the limit down: at least 12 of 16 rows, 19 of 24 and 204 of 256.
        EXPECT_GE(bottom - top + 1, image.height * 8 / 10) << "the emblem is too small for its square";
        // Fatal, since the mean below divides by this sum.
        ASSERT_GT(alpha_sum, 0.0);
        EXPECT_NEAR(weighted_x / alpha_sum, image.width / 2.0, 0.05);
    }
}

// The large image shows the emblem's parts in their colours, fully opaque, on a transparent background.
TEST(AppIcon, LargestImageShowsShieldRimRingAndSword)
{
    const std::vector<IcoEntry> entries = load_ico();
    ASSERT_FALSE(entries.empty());
    const RgbaPixels image = decode(entries.back().image);
    ASSERT_EQ(image.width, 256);
    const int last = image.width - 1;
    // The first element spells out `std::pair` so that the element type can be deduced; the plain
    // braces after it have no type of their own. The last two points lie a little inside the top
    // corners.
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}, {4, 4}, {last - 4, 4}}) {
        EXPECT_EQ(image.at(x, y).a, 0) << "corner pixel " << x << "," << y;
    }

    const EmblemPlacement place = emblem_placement(image.width);
    const float s = place.size;
    const float h = 0.62f * s; // the shield's height below the centre
    // Each probe aims inside one part, as fractions of the emblem's size from its centre, with y
    // growing downwards. Guard and pommel are both measured from 0.18h below the centre: with s =
    // 200, h is 124 and the guard is probed 22.32 + 5.5 = 27.82 px down, the pommel 70.32. The
    // blade is probed 0.03s off the axis because the fuller runs along the middle. Changing the
    // emblem's proportions means changing these fractions as well.
    const struct {
        const char* part;
        float x;
        float y;
        ImU32 colour;
    } probes[] = {
        {"left rim", place.centre_x - 0.5f * s, place.centre_y - 0.3f * h, palette::gold},
        {"right rim", place.centre_x + 0.5f * s, place.centre_y - 0.3f * h, palette::gold},
        {"shield", place.centre_x - 0.3f * s, place.centre_y - 0.3f * h, palette::shield_fill},
        {"shield", place.centre_x + 0.3f * s, place.centre_y + 0.1f * h, palette::shield_fill},
        {"inner rim", place.centre_x - 0.41f * s, place.centre_y - 0.3f * h, palette::dark_gold},
        {"ring", place.centre_x - 0.2f * s, place.centre_y - 0.12f * h, palette::dark_gold},
        {"blade", place.centre_x - 0.03f * s, place.centre_y, palette::light_gold},
        {"fuller", place.centre_x, place.centre_y - 0.2f * h, palette::dark_gold},
        {"guard", place.centre_x - 0.15f * s, place.centre_y + 0.18f * h + 0.0275f * s, palette::gold},
        {"pommel", place.centre_x, place.centre_y + 0.18f * h + 0.24f * s, palette::gold},
    };
    for (const auto& probe : probes) {
        const Rgba want = rgba_of(probe.colour);
        // Truncating picks the pixel that contains the point: 127.9 lies in column 127.
        const Rgba got = image.at(static_cast<int>(probe.x), static_cast<int>(probe.y));
        SCOPED_TRACE(std::string(probe.part) + " at " + std::to_string(static_cast<int>(probe.x)) + "," +
                     std::to_string(static_cast<int>(probe.y)));
        EXPECT_EQ(got.a, 255);
        EXPECT_NEAR(got.r, want.r, 3);
        EXPECT_NEAR(got.g, want.g, 3);
        EXPECT_NEAR(got.b, want.b, 3);
    }
}

// Around the large emblem only the gold rim meets the transparent background, so every partly transparent pixel
// carries the rim's colour at full strength: the alpha is straight, not premultiplied into a darker edge. Pixels
// with very little alpha are left out, their colour is only as exact as 8-bit blending allows.
TEST(AppIcon, LargestImageEdgesKeepTheRimColour)
{
    const std::vector<IcoEntry> entries = load_ico();
    ASSERT_FALSE(entries.empty());
    const RgbaPixels image = decode(entries.back().image);
    const Rgba gold = rgba_of(palette::gold);
    int edge_pixels = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba got = image.at(x, y);
            // Leaves alpha 32 to 254, the pixels where the outline is blended. With premultiplied
            // alpha, a red of 200 at alpha 128 would be stored as about 100, far outside the
            // tolerance of 6.
            if (got.a < 32 || got.a == 255) continue;
            ++edge_pixels;
            SCOPED_TRACE("at " + std::to_string(x) + "," + std::to_string(y) + ", alpha " + std::to_string(got.a));
            EXPECT_NEAR(got.r, gold.r, 6);
            EXPECT_NEAR(got.g, gold.g, 6);
            EXPECT_NEAR(got.b, gold.b, 6);
        }
    }
    // Without this count, an image with a hard outline would pass, as the loop would have nothing
    // to compare.
    EXPECT_GT(edge_pixels, image.width) << "the outline has no anti-aliased edge";
}

// The embedded BMP loads through SDL with its alpha and holds exactly the pixels of the 256 px PNG.
TEST(WindowIcon, EmbeddedBitmapIsTheLargestIconImage)
{
    SDL_Surface* icon = load_window_icon();
    ASSERT_NE(icon, nullptr) << SDL_GetError();
    // RGBA32 fixes the order of the bytes in memory as R, G, B, A on any platform, the same layout
    // `decode_png` produces. The conversion makes a new surface, so the loaded one can be
    // destroyed before the result is checked.
    SDL_Surface* rgba = SDL_ConvertSurface(icon, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(icon);
    ASSERT_NE(rgba, nullptr) << SDL_GetError();

    const RgbaPixels expected = decode(load(icon_file("app-256.png")));
    EXPECT_EQ(rgba->w, expected.width);
    EXPECT_EQ(rgba->h, expected.height);
    std::size_t differing = 0;
    // The size checks above do not stop the test, so this guard keeps the row comparison inside
    // both pixel buffers.
    if (rgba->w == expected.width && rgba->h == expected.height) {
        for (int y = 0; y < rgba->h; ++y) {
            // SDL rows start `pitch` bytes apart, which can be more than width * 4, while the
            // decoded PNG is tightly packed. Each side therefore needs its own row offset.
            const auto* row =
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
            const auto* want = &expected.data[static_cast<std::size_t>(y) * expected.width * 4];
            // Adds 1 for a row with any difference, so the count is of rows, not pixels.
            differing += !std::equal(row, row + expected.width * 4, want);
        }
    }
    EXPECT_EQ(differing, 0u) << "rows that differ from app-256.png";
    SDL_DestroySurface(rgba);
}

} // namespace
