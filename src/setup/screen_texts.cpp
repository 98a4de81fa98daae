#include "setup/screen_texts.hpp"

#include <algorithm>
#include <vector>

#include "progress/build_follower.hpp"
#include "text/texts.hpp"
#include "ui/palette.hpp"

namespace {

constexpr std::size_t shortest_shortened = 8; // a path of this many bytes or fewer is shown whole
constexpr std::string_view ellipsis = "...";

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The required rows that are not good: not chosen, not what the row wants, or incomplete. A split package to join is
// there, one click from good; a row being looked at may be too.
std::vector<const ChoiceSpec*> needed_specs(const FileRows& rows)
{
    std::vector<const ChoiceSpec*> needed;
    for (const ChoiceSpec& spec : choice_specs) {
        const FileRowStatus& row = rows.*spec.row;
        if (!spec.optional && !row.good && !row.warning && !row.pending) needed.push_back(&spec);
    }
    return needed;
}

std::string needed_list(const std::vector<const ChoiceSpec*>& needed)
{
    std::string list;
    for (const ChoiceSpec* spec : needed) {
        if (!list.empty()) list += tr(TextId::list_separator);
        list += tr(spec->needed);
    }
    return list;
}

} // namespace

std::string still_needed(const FileRows& rows)
{
    return needed_list(needed_specs(rows));
}

std::string still_needed_line(const FileRows& rows)
{
    const std::vector<const ChoiceSpec*> needed = needed_specs(rows);
    return tr_form(TextId::still_needed, static_cast<int64_t>(needed.size()), {needed_list(needed)});
}

FilesButtonRow files_button_row(float content_width, float scale, bool back_shown, float build_least,
                                float check_least)
{
    using namespace files_buttons;
    FilesButtonRow row;
    row.build_width = std::min(build_width * scale, content_width / 2);
    row.check_width = check_width * scale;
    const float back = back_shown ? gap * scale + back_width * scale : 0.0f;
    const auto overflow = [&] { return row.build_width + back + gap * scale + row.check_width - content_width; };
    // Each narrows only as far as it must, never below its label's need (nor above its own width for a long label).
    if (overflow() > 0.0f)
        row.check_width = std::min(row.check_width, std::max(check_least, row.check_width - overflow()));
    if (overflow() > 0.0f)
        row.build_width = std::min(row.build_width, std::max(build_least, row.build_width - overflow()));
    row.back_x = row.build_width + gap * scale;
    row.check_x = content_width - row.check_width;
    return row;
}

RowLook row_look(bool good, bool warning, bool path_empty, bool dlc_row)
{
    if (warning) return {good, palette::warning_amber, palette::warning_amber};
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
