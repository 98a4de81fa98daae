#pragma once
// The file formats the icon maker writes: PNG images and the .ico container that holds them.

#include <cstdint>
#include <string>
#include <vector>

#include "emblem_image.hpp"

// The image as a PNG: 8-bit RGBA (colour type 6). Empty on failure, with the reason in `error`.
std::vector<std::uint8_t> encode_png(const RgbaImage& image, std::string& error);

struct IcoImage {
    int size = 0;                  // width and height in pixels, 1..256
    std::vector<std::uint8_t> png; // the whole PNG file
};

// An .ico file with one directory entry per image, in the given order, each holding its PNG as the payload.
std::vector<std::uint8_t> pack_ico(const std::vector<IcoImage>& images);
