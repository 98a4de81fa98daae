#pragma once
// The backdrop (the UI's background draw list: gradient, faint emblem, card fills) depends only on the window size and
// the UI scale, yet covers every pixel. Where the renderer is software, drawing it is most of a frame's cost, so it is
// drawn once into a target texture and copied each frame until the size or the scale changes. The frame is
// pixel-identical either way; the cache can be switched off (CFT_BACKDROP_CACHE=0).

struct SDL_Renderer;
struct SDL_Texture;
struct ImDrawData;

struct BackdropCache {
    SDL_Texture* texture = nullptr;
    int width = 0; // pixels
    int height = 0;
    float ui_scale = 0.0f;
    bool enabled = true; // false when switched off or when the renderer has no target textures
};

BackdropCache make_backdrop_cache(bool enabled);

// Clears to the clear colour and draws the UI's draw data, the backdrop from the cache when it can.
void render_frame(SDL_Renderer* renderer, BackdropCache& cache, ImDrawData* data, float ui_scale);

// The renderer lost its target textures (a device reset): draw the backdrop again on the next frame.
void forget_backdrop(BackdropCache& cache);
void destroy_backdrop(BackdropCache& cache);
