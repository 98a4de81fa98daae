#pragma once
// The emblem drawn offscreen into a square RGBA image.

#include <cstdint>
#include <string>
#include <vector>

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom, no padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Draws the emblem with Dear ImGui into an SDL software renderer on a transparent `px` x `px` surface. On failure
// returns false and says why in `error`.
bool render_emblem_image(int px, RgbaImage& image, std::string& error);
