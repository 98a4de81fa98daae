#pragma once
// Where the emblem sits in one square icon image, and the image sizes of the icon.

#include <array>

inline constexpr std::array<int, 7> icon_sizes{16, 24, 32, 48, 64, 128, 256};

// The emblem's centre and size (the `size` draw_emblem takes) for a square image of `px` pixels.
struct EmblemPlacement {
    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float size = 0.0f;
};

// The emblem reaches 0.5 s + half the rim (0.0225 s) left and right, 0.626 s above the centre (top edge 0.86 x 0.62 s,
// raised middle 0.07 s, half the rim) and 0.648 s below it (tip 0.62 s plus the rim's mitred point). The size fills
// the height less a margin for the anti-aliased fringe; the centre sits where the drawing's vertical middle is.
inline constexpr float emblem_reach_up = 0.626f;
inline constexpr float emblem_reach_down = 0.648f;

constexpr EmblemPlacement emblem_placement(int px)
{
    const float side = static_cast<float>(px);
    const float margin = 1.0f + side / 128.0f;
    const float size = (side - 2.0f * margin) / (emblem_reach_up + emblem_reach_down);
    return {side / 2.0f, side / 2.0f - (emblem_reach_down - emblem_reach_up) / 2.0f * size, size};
}
