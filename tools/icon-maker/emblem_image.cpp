#include "emblem_image.hpp"

#include <SDL3/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>

#include "icon_layout.hpp"
#include "ui/draw_kit.hpp"

namespace {

// The software renderer truncates every vertex to whole pixels, which bends a 16 px shield visibly. Drawing at 8
// times the size and averaging 8 x 8 blocks keeps the shapes true to 1/8 px; Dear ImGui's fringes still smooth the
// large drawing.
constexpr int supersample = 8;

// Truncation moves vertices left and up by half a pixel on average; this shift makes it act as rounding.
constexpr float truncation_bias = 0.5f;

// One Dear ImGui frame that draws the emblem into the background list and renders it through the SDL_Renderer
// backend, which also uploads the font atlas (the white pixel every shape samples) on its first use.
void draw_frame(SDL_Renderer* renderer, int side, float scale, const EmblemPlacement& place)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(side), static_cast<float>(side));
    io.DeltaTime = 1.0f / 60.0f;
    // Thin lines would otherwise be smoothed by bilinear sampling of strips baked into the atlas, which the
    // software renderer does not filter; geometry fringes work the same for every line.
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    ImGui_ImplSDLRenderer3_Init(renderer);

    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui::NewFrame();
    const ImVec2 centre(place.centre_x * scale + truncation_bias, place.centre_y * scale + truncation_bias);
    draw_emblem(ImGui::GetBackgroundDrawList(), centre, place.size * scale, 1.0f);
    ImGui::Render();
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);

    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui::DestroyContext(context);
}

// Averages each factor x factor block of the drawing into one pixel. The software renderer's blending on a
// transparent black target leaves premultiplied colour behind (dst = src x a + dst x (1 - a), alpha accumulating
// the same way), which is what averaging needs; PNG and BMP want straight alpha, so the mean is divided by its alpha.
void downsample(const SDL_Surface* surface, int factor, RgbaImage& image)
{
    image.width = surface->w / factor;
    image.height = surface->h / factor;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    const std::uint32_t samples = static_cast<std::uint32_t>(factor * factor);
    std::uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0}; // a, r, g, b
            for (int sy = 0; sy < factor; ++sy) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(y * factor + sy) * surface->pitch);
                for (int sx = 0; sx < factor; ++sx) {
                    const std::uint32_t argb = row[x * factor + sx]; // ARGB8888: one native-endian 32-bit value
                    for (int c = 0; c < 4; ++c) sum[c] += (argb >> (24 - 8 * c)) & 0xFF;
                }
            }
            const std::uint32_t alpha_sum = sum[0];
            for (int c = 1; c < 4; ++c) {
                *out++ = static_cast<std::uint8_t>(
                    alpha_sum == 0 ? 0 : std::min<std::uint32_t>(255, (sum[c] * 255 + alpha_sum / 2) / alpha_sum));
            }
            *out++ = static_cast<std::uint8_t>((alpha_sum + samples / 2) / samples);
        }
    }
}

} // namespace

bool render_emblem_image(int px, RgbaImage& image, std::string& error)
{
    const int side = px * supersample;
    SDL_Surface* surface = SDL_CreateSurface(side, side, SDL_PIXELFORMAT_ARGB8888);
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
        draw_frame(renderer, side, static_cast<float>(supersample), emblem_placement(px));
        ok = SDL_FlushRenderer(renderer);
    }
    if (ok) {
        downsample(surface, supersample, image);
    } else {
        error = SDL_GetError();
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    return ok;
}
