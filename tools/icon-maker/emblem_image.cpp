#include "emblem_image.hpp"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>

#include "icon_layout.hpp"
#include "ui/draw_kit.hpp"

namespace {

// The software renderer's blending on a transparent black target leaves premultiplied colour behind
// (dst = src x a + dst x (1 - a), alpha accumulating the same way); PNG and BMP want straight alpha.
std::uint8_t unpremultiply(std::uint32_t channel, std::uint32_t alpha)
{
    if (alpha == 0) return 0;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

void copy_surface(const SDL_Surface* surface, RgbaImage& image)
{
    image.width = surface->w;
    image.height = surface->h;
    image.pixels.assign(static_cast<std::size_t>(surface->w) * surface->h * 4, 0);
    std::uint8_t* out = image.pixels.data();
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const std::uint32_t argb = row[x]; // SDL_PIXELFORMAT_ARGB8888 is a native-endian 32-bit value
            const std::uint32_t a = argb >> 24;
            *out++ = unpremultiply((argb >> 16) & 0xFF, a);
            *out++ = unpremultiply((argb >> 8) & 0xFF, a);
            *out++ = unpremultiply(argb & 0xFF, a);
            *out++ = static_cast<std::uint8_t>(a);
        }
    }
}

// One Dear ImGui frame that draws the emblem into the background list and renders it through the SDL_Renderer
// backend, which also uploads the font atlas (the white pixel every shape samples) on its first use.
void draw_frame(SDL_Renderer* renderer, int px)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(px), static_cast<float>(px));
    io.DeltaTime = 1.0f / 60.0f;
    // Thin lines would otherwise be anti-aliased by bilinear sampling of baked atlas strips, which the software
    // renderer does not filter; geometry fringes look the same everywhere.
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    ImGui_ImplSDLRenderer3_Init(renderer);

    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui::NewFrame();
    const EmblemPlacement place = emblem_placement(px);
    draw_emblem(ImGui::GetBackgroundDrawList(), ImVec2(place.centre_x, place.centre_y), place.size, 1.0f);
    ImGui::Render();
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);

    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui::DestroyContext(context);
}

} // namespace

bool render_emblem_image(int px, RgbaImage& image, std::string& error)
{
    SDL_Surface* surface = SDL_CreateSurface(px, px, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        error = SDL_GetError();
        SDL_DestroySurface(surface);
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    bool ok = SDL_RenderClear(renderer);
    if (ok) {
        draw_frame(renderer, px);
        ok = SDL_FlushRenderer(renderer);
    }
    if (ok) {
        copy_surface(surface, image);
    } else {
        error = SDL_GetError();
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    return ok;
}
