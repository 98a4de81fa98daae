#include "setup/screen_texts.hpp"

#include <algorithm>
#include <vector>

#include "progress/build_follower.hpp"
#include "progress/texts.hpp"
#include "ui/palette.hpp"

namespace {

constexpr std::size_t shortest_shortened = 8; // a path of this many bytes or fewer is shown whole
constexpr std::string_view ellipsis = "...";

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string still_needed(const ChoiceEvaluation& evaluation, const FileRows& rows)
{
    std::string list;
    const auto add = [&](const char* item) {
        if (!list.empty()) list += tr(TextId::list_separator);
        list += item;
    };
    if (!rows.base.good) add(tr(TextId::needed_base)); // not chosen, not the base game, or incomplete
    if (!rows.update.good) add(tr(TextId::needed_update));
    if (!evaluation.keys_ok) add(tr(TextId::needed_keys));
    return list;
}

RowLook row_look(bool good, bool warning, bool path_empty, bool dlc_row)
{
    if (good && warning) return {true, palette::warning_amber, palette::warning_amber};
    if (good) return {true, palette::good_green, palette::good_green};
    if (path_empty || dlc_row) return {false, palette::text_dim, palette::text_muted};
    return {false, palette::error_red, palette::error_red};
}

std::string shorten_path(std::string_view path, float max_width, const std::function<float(std::string_view)>& width)
{
    // The texts tried are the path, then "..." and what is left after the first 8 bytes, then 5 bytes fewer at each
    // step (the step's 8 bytes include the "..."), never cutting inside a character, down to 8 bytes or less. The
    // steps' starting bytes are found first; the widths shrink from step to step, so the first that fits is found by
    // halving: a long path costs a few measurements, not one per step.
    if (path.size() <= shortest_shortened || width(path) <= max_width) return std::string(path);
    const std::size_t step = shortest_shortened - ellipsis.size();
    std::vector<std::size_t> starts; // offsets into path of the steps' remaining texts
    std::size_t start = 0;
    for (std::size_t shown_size = path.size(); shown_size > shortest_shortened;) {
        start += starts.empty() ? shortest_shortened : step;
        while (start < path.size() && is_continuation_byte(path[start])) ++start; // keep characters whole
        starts.push_back(start);
        shown_size = ellipsis.size() + (path.size() - std::min(start, path.size()));
    }
    const auto shown = [&](std::size_t i) {
        return std::string(ellipsis) + std::string(path.substr(std::min(starts[i], path.size())));
    };
    std::size_t low = 0; // the first step that fits lies in [low, high]; the last step is taken when none fits
    std::size_t high = starts.size() - 1;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (width(shown(middle)) <= max_width)
            high = middle;
        else
            low = middle + 1;
    }
    return shown(low);
}

std::string ready_text(const ProgressModel& model)
{
    const char* start_it = tr(TextId::setup_ready_text);
    if (!model.started) return start_it;
    return built_in_text(model) + " " + start_it;
}

std::string stopped_reason(const ProgressModel& model)
{
    return model.error_text.empty() ? std::string(tr(TextId::stopped_reason_unknown)) : model.error_text;
}
