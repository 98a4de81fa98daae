#pragma once
// A Dear ImGui context without a window or renderer, for looking at what the drawing code puts into draw lists.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <vector>

// Owns one context for the lifetime of a test. The renderer flag for dynamic textures is set so the font atlas
// needs no legacy build step; nobody uploads the texture, which drawing into lists does not need.
struct HeadlessImGui {
    explicit HeadlessImGui(ImVec2 display = ImVec2(1280, 800), float ui_scale = 1.0f)
    {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = display;
        io.DeltaTime = 1.0f / 60.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.Fonts->AddFontDefault();
        ImGuiStyle& style = ImGui::GetStyle();
        style.FontSizeBase = 20.0f;
        style.FontScaleMain = ui_scale;
        style.WindowPadding = ImVec2(0, 0);
        // Usage errors (unbalanced pushes, a Begin without End...) are collected instead of asserting, so a test can
        // look at them whatever the build type.
        io.ConfigErrorRecoveryEnableAssert = false;
        io.ConfigErrorRecoveryEnableTooltip = false;
        ImGuiContext& g = *ImGui::GetCurrentContext();
        g.ErrorCallbackUserData = &errors;
        g.ErrorCallback = [](ImGuiContext*, void* user, const char* msg) {
            static_cast<std::vector<std::string>*>(user)->push_back(msg);
        };
    }
    ~HeadlessImGui() { ImGui::DestroyContext(); }
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    std::vector<std::string> errors;

    static void new_frame() { ImGui::NewFrame(); }
    static void end_frame() { ImGui::Render(); }

    // Opens a full-screen window without decoration whose draw list the test can fill.
    static ImDrawList* begin_canvas(const char* name = "canvas")
    {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin(name, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
        return ImGui::GetWindowDrawList();
    }
    static void end_canvas() { ImGui::End(); }
};

// Without anti-aliasing every vertex lies exactly on the shape's outline, which makes positions comparable.
inline void no_anti_aliasing(ImDrawList* list)
{
    list->Flags &=
        ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex | ImDrawListFlags_AntiAliasedFill);
}

// The vertices one drawing call appended to a list.
template <typename Draw> std::vector<ImDrawVert> vertices_added(ImDrawList* list, Draw&& draw)
{
    const int before = list->VtxBuffer.Size;
    draw();
    return std::vector<ImDrawVert>(list->VtxBuffer.Data + before, list->VtxBuffer.Data + list->VtxBuffer.Size);
}

inline ImU32 rgb_of(ImU32 colour)
{
    return colour & 0x00FFFFFFu;
}
inline uint32_t alpha_of(ImU32 colour)
{
    return colour >> 24;
}

struct Bounds {
    ImVec2 min{1e30f, 1e30f};
    ImVec2 max{-1e30f, -1e30f};
    int count = 0;
};

// Bounding box of the vertices whose colour satisfies `keep`.
template <typename Keep> Bounds bounds_of(const std::vector<ImDrawVert>& vertices, Keep&& keep)
{
    Bounds b;
    for (const ImDrawVert& v : vertices) {
        if (!keep(v.col)) continue;
        b.min.x = v.pos.x < b.min.x ? v.pos.x : b.min.x;
        b.min.y = v.pos.y < b.min.y ? v.pos.y : b.min.y;
        b.max.x = v.pos.x > b.max.x ? v.pos.x : b.max.x;
        b.max.y = v.pos.y > b.max.y ? v.pos.y : b.max.y;
        ++b.count;
    }
    return b;
}

inline Bounds bounds_of_colour(const std::vector<ImDrawVert>& vertices, ImU32 colour)
{
    return bounds_of(vertices, [colour](ImU32 c) { return c == colour; });
}

inline bool same_vertices(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].pos.x != b[i].pos.x || a[i].pos.y != b[i].pos.y || a[i].col != b[i].col) return false;
    }
    return true;
}
