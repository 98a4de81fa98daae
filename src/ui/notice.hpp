#pragma once
// The one-line notice under a screen's buttons: what an action did or why it failed. Its kind, not its wording, gives
// its colour.

#include <imgui.h>

#include <string>

enum class NoticeKind : int32_t { Problem = 0, Good = 1, Info = 2 };

struct Notice {
    std::string text; // empty: nothing to say
    NoticeKind kind = NoticeKind::Problem;

    bool operator==(const Notice&) const = default;
};

ImU32 notice_colour(NoticeKind kind);

// The notice as a line of layout text in its colour; nothing when it is empty.
void draw_notice(const Notice& notice);

// Puts the details of a failed build on the clipboard; the notice says that they were copied, or why not.
Notice copy_details(const std::string& report);
