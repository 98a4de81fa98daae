#include "app/backdrop_cache.hpp"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

#include "ui/palette.hpp"

namespace {

// The packed 0xAABBGGRR colour as SDL wants it.
constexpr SDL_Color clear_colour{static_cast<Uint8>(palette::clear & 0xFF), static_cast<Uint8>(palette::clear >> 8 & 0xFF),
                                 static_cast<Uint8>(palette::clear >> 16 & 0xFF), 255};

static_assert(clear_colour.r == 9 && clear_colour.g == 18 && clear_colour.b == 42);

void clear(SDL_Renderer* renderer)
{
    SDL_SetRenderDrawColor(renderer, clear_colour.r, clear_colour.g, clear_colour.b, clear_colour.a);
    SDL_RenderClear(renderer);
}

// Draws only the backdrop list into the cache's texture, (re)made at the given size.
bool redraw_backdrop(SDL_Renderer* renderer, BackdropCache& cache, const ImDrawData& data, int width, int height)
{
    if (cache.texture == nullptr || cache.width != width || cache.height != height) {
        destroy_backdrop(cache);
        cache.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (cache.texture == nullptr) return false;
        SDL_SetTextureBlendMode(cache.texture, SDL_BLENDMODE_NONE); // a copy, not a blend: the same pixels
        SDL_SetTextureScaleMode(cache.texture, SDL_SCALEMODE_NEAREST);
        cache.width = width;
        cache.height = height;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    if (!SDL_SetRenderTarget(renderer, cache.texture)) return false;
    clear(renderer);
    ImDrawData backdrop_only = data;
    backdrop_only.CmdLists.resize(1);
    ImGui_ImplSDLRenderer3_RenderDrawData(&backdrop_only, renderer);
    SDL_SetRenderTarget(renderer, previous);
    return true;
}

} // namespace

BackdropCache make_backdrop_cache(bool enabled)
{
    BackdropCache cache;
    cache.enabled = enabled;
    return cache;
}

void render_frame(SDL_Renderer* renderer, BackdropCache& cache, ImDrawData* data, float ui_scale)
{
    clear(renderer);
    // The backdrop is the background list, which the library puts first.
    const bool has_backdrop = data->CmdLists.Size > 0 && data->CmdLists[0] == ImGui::GetBackgroundDrawList();
    int width = 0;
    int height = 0;
    SDL_GetCurrentRenderOutputSize(renderer, &width, &height);
    if (!cache.enabled || !has_backdrop || width <= 0 || height <= 0) {
        ImGui_ImplSDLRenderer3_RenderDrawData(data, renderer);
        return;
    }
    if (cache.texture == nullptr || cache.width != width || cache.height != height || cache.ui_scale != ui_scale) {
        if (!redraw_backdrop(renderer, cache, *data, width, height)) {
            destroy_backdrop(cache);
            cache.enabled = false; // no target textures here: draw everything every frame, as without the cache
            ImGui_ImplSDLRenderer3_RenderDrawData(data, renderer);
            return;
        }
        cache.ui_scale = ui_scale;
    }
    SDL_RenderTexture(renderer, cache.texture, nullptr, nullptr);

    ImDrawList* backdrop = data->CmdLists[0];
    data->CmdLists.erase(data->CmdLists.begin());
    ImGui_ImplSDLRenderer3_RenderDrawData(data, renderer);
    data->CmdLists.push_front(backdrop);
}

void forget_backdrop(BackdropCache& cache)
{
    cache.ui_scale = 0.0f; // no scale is 0: the next frame draws it again
}

void destroy_backdrop(BackdropCache& cache)
{
    if (cache.texture != nullptr) SDL_DestroyTexture(cache.texture);
    cache.texture = nullptr;
    cache.width = 0;
    cache.height = 0;
}
