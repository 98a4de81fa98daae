// What a frame pays for texts from outside: a chosen path shortened to its row, a failure reason kept to three lines,
// and a text wrapped by the program's rule beside the library's, with the embedded font at the base size. Paths longer
// than the system allows are refused before they reach a row, so the path cases stop at the Windows limit. A text
// that does not come out as it should (a path that does not fit its row, a reason longer than three lines) fails the
// run.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

#include "app/ui_style.hpp"
#include "setup/screen_texts.hpp"
#include "ui/text_draw.hpp"

namespace {

// A UI context with the program's font and style, built once.
struct UiContext {
    UiContext()
    {
        ImGui::CreateContext();
        configure_imgui(1.0f);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1120, 700);
        io.DeltaTime = 1.0f / 30.0f;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        ImGui::NewFrame();
    }
};

void ensure_context()
{
    static UiContext context;
}

std::string long_path(std::size_t bytes)
{
    std::string path;
    while (path.size() < bytes) path += "/pasta \xC3\xB1 \xE6\x97\xA5";
    return path;
}

void shorten_path_to_a_row(benchmark::State& state)
{
    ensure_context();
    const std::string path = long_path(static_cast<std::size_t>(state.range(0)));
    const auto width = [](std::string_view text) {
        return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
    };
    constexpr float row_width = 480.0f;
    for (auto _ : state) benchmark::DoNotOptimize(shorten_path(path, row_width, width));
    const std::string shortened = shorten_path(path, row_width, width);
    if (shortened.size() >= path.size() || width(shortened) > row_width)
        state.SkipWithError("the path was not shortened to its row");
    state.SetLabel(std::to_string(path.size()) + " bytes");
}
BENCHMARK(shorten_path_to_a_row)->Arg(260)->Arg(4096)->Arg(98304)->Unit(benchmark::kMicrosecond);

void reason_within_three_lines(benchmark::State& state)
{
    ensure_context();
    std::string reason;
    while (reason.size() < static_cast<std::size_t>(state.range(0))) reason += "error: the compiler stopped here ";
    constexpr float wrap_width = 646.0f;
    constexpr int max_lines = 3;
    for (auto _ : state) benchmark::DoNotOptimize(ui_text::within_lines(reason, wrap_width, max_lines));
    const std::string kept = ui_text::within_lines(reason, wrap_width, max_lines);
    const float lines = ui_text::wrapped_size(kept, wrap_width).y / ImGui::GetTextLineHeight();
    if (kept.empty() || kept.size() > reason.size() || lines > max_lines + 0.5f)
        state.SkipWithError("the reason was not kept to three lines");
    state.SetLabel(std::to_string(reason.size()) + " bytes");
}
BENCHMARK(reason_within_three_lines)->Arg(80)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The program's own line wrapping (which never breaks inside a number) against the library's, on the same text.
std::string reason_of(std::size_t bytes)
{
    std::string reason;
    while (reason.size() < bytes) reason += "error: 1,234 of 9.664,5 GB stopped here ";
    return reason;
}

void wrapped_height_ours(benchmark::State& state)
{
    ensure_context();
    const std::string reason = reason_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ui_text::wrapped_size(reason, 646.0f));
    if (!(ui_text::wrapped_size(reason, 646.0f).y >= ImGui::GetTextLineHeight()))
        state.SkipWithError("the text was not measured");
    state.SetLabel(std::to_string(reason.size()) + " bytes");
}
BENCHMARK(wrapped_height_ours)->Arg(80)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void wrapped_height_library(benchmark::State& state)
{
    ensure_context();
    const std::string reason = reason_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ImGui::CalcTextSize(reason.data(), reason.data() + reason.size(), false, 646.0f));
    if (!(ImGui::CalcTextSize(reason.data(), reason.data() + reason.size(), false, 646.0f).y >=
          ImGui::GetTextLineHeight()))
        state.SkipWithError("the text was not measured");
    state.SetLabel(std::to_string(reason.size()) + " bytes");
}
BENCHMARK(wrapped_height_library)->Arg(80)->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
