// cft-icon-maker: draws the emblem at every icon size and writes, into the folder named on the command line,
//   app.ico          the seven images as PNGs in one icon file (the Windows executable's icon)
//   app-<px>.png     each image on its own (the Linux icon theme)
//   app-256.bmp      the largest image as a 32-bit BMP with alpha (the Linux window icon, loaded by SDL)

#include <SDL3/SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emblem_image.hpp"
#include "icon_files.hpp"
#include "icon_layout.hpp"

namespace {

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
    std::fprintf(stderr, "cft-icon-maker: cannot write %s\n", path.string().c_str());
    return false;
}

bool write_bmp(const std::filesystem::path& path, RgbaImage& image)
{
    SDL_Surface* surface =
        SDL_CreateSurfaceFrom(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4);
    const bool ok = surface != nullptr && SDL_SaveBMP(surface, path.string().c_str());
    if (!ok) std::fprintf(stderr, "cft-icon-maker: cannot write %s: %s\n", path.string().c_str(), SDL_GetError());
    SDL_DestroySurface(surface);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cft-icon-maker <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cft-icon-maker: cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<IcoImage> images;
    RgbaImage largest;
    for (const int px : icon_sizes) {
        RgbaImage image;
        std::string error;
        if (!render_emblem_image(px, image, error)) {
            std::fprintf(stderr, "cft-icon-maker: drawing the %d px emblem failed: %s\n", px, error.c_str());
            return 1;
        }
        std::vector<std::uint8_t> png = encode_png(image, error);
        if (png.empty()) {
            std::fprintf(stderr, "cft-icon-maker: encoding the %d px PNG failed: %s\n", px, error.c_str());
            return 1;
        }
        if (!write_file(folder / ("app-" + std::to_string(px) + ".png"), png)) return 1;
        images.push_back({px, std::move(png)});
        if (px == icon_sizes.back()) largest = std::move(image);
    }
    if (!write_file(folder / "app.ico", pack_ico(images))) return 1;
    if (!write_bmp(folder / ("app-" + std::to_string(largest.width) + ".bmp"), largest)) return 1;
    SDL_Quit();
    return 0;
}
