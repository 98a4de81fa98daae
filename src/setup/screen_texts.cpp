#include "setup/screen_texts.hpp"

#include "progress/build_follower.hpp"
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
        if (!list.empty()) list += ", ";
        list += item;
    };
    if (evaluation.base_verdict.kind != PackageKind::BaseGame) add("the base game");
    if (!rows.update.good) add("update 1.5.0");
    if (!evaluation.keys_ok) add("your prod.keys");
    return list;
}

RowLook row_look(bool good, bool path_empty, bool dlc_row)
{
    if (good) return {true, palette::good_green, palette::good_green};
    if (path_empty || dlc_row) return {false, palette::text_dim, palette::text_muted};
    return {false, palette::error_red, palette::error_red};
}

std::string shorten_path(std::string_view path, float max_width, const std::function<float(std::string_view)>& width)
{
    std::string shown(path);
    while (shown.size() > shortest_shortened && width(shown) > max_width) {
        std::size_t cut = shortest_shortened;
        while (cut < shown.size() && is_continuation_byte(shown[cut])) ++cut; // keep characters whole
        shown = std::string(ellipsis) + shown.substr(cut);
    }
    return shown;
}

std::string ready_text(const ProgressModel& model)
{
    const char* start_it = "Start it from here, from a desktop shortcut, or with cft.exe in the game folder.";
    if (!model.started) return start_it;
    return built_in_text(model) + " " + start_it;
}

std::string stopped_reason(const ProgressModel& model)
{
    return model.error_text.empty() ? std::string("See the build log for the reason.") : model.error_text;
}
