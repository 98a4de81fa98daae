#pragma once
// The decisions behind setup's screens, apart from the drawing so they can be tested without a window: what is still
// needed, how a file row looks, how a long path is shortened, and the end screens' texts.

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>

#include "progress/events.hpp"
#include "setup/choices/choice_evaluation.hpp"

// "the base game, update 1.5.0, your prod.keys", or the part of it that is still missing; empty when nothing is.
std::string still_needed(const FileRows& rows);
// "Still needed: <that list>.", in the form the number of things in it takes.
std::string still_needed_line(const FileRows& rows);

// The marker and verdict colours of a file row: green when good, amber with a warning (a filled marker when good); grey
// for an empty choice or the optional DLC row (which never turns red); red otherwise.
struct RowLook {
    bool filled_marker = false;
    ImU32 marker = 0;
    ImU32 verdict = 0;
};
RowLook row_look(bool good, bool warning, bool path_empty, bool dlc_row);

// The path as shown in a row: shortened from the left with "..." until it fits max_width (as measured), but never
// below 9 bytes and never inside a UTF-8 character.
std::string shorten_path(std::string_view path, float max_width, const std::function<float(std::string_view)>& width);

// The row at the bottom of the game files screen: "Build the game", "Back to Play" beside it when the game exists,
// and "Check the files" at the row's right end. Widths and gaps are multiplied by the UI scale.
namespace files_buttons {
inline constexpr float build_width = 300.0f; // at most half the content's width
inline constexpr float back_width = 200.0f;
inline constexpr float check_width = 170.0f;
inline constexpr float gap = 16.0f;
} // namespace files_buttons

struct FilesButtonRow {
    float build_width = 0.0f;
    float back_x = 0.0f; // from the content's left edge
    float check_x = 0.0f;
    float check_width = 0.0f;
};

// Where the row's buttons go. When they do not fit side by side, "Check the files" narrows first and then "Build the
// game", each down to the least width its label needs (build_least, check_least: measured, in pixels), so that no two
// buttons ever overlap; "Back to Play" keeps its width.
FilesButtonRow files_button_row(float content_width, float scale, bool back_shown, float build_least,
                                float check_least);

// The ready screen's line under its title.
std::string ready_text(const ProgressModel& model);
// The stopped screen's reason.
std::string stopped_reason(const ProgressModel& model);
