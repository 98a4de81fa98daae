/*
 * Turns the outcome of an action into a coloured line: copy_details builds a Notice and
 * draw_notice prints it in the colour that notice_colour picks from its kind.
 */
#include "ui/notice.hpp"

#include "platform/clipboard.hpp"
#include "progress/failure_report.hpp"
#include "text/texts.hpp"
#include "ui/palette.hpp"
#include "ui/text_draw.hpp"

ImU32 notice_colour(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::Good:
        return palette::good_green;
    case NoticeKind::Info:
        return palette::text_muted;
    case NoticeKind::Problem:
        break;
    }
    // A value outside the enumerators also ends here and shows as a problem.
    return palette::error_red;
}

void draw_notice(const Notice& notice)
{
    if (!notice.text.empty()) ui_text::coloured(notice_colour(notice.kind), notice.text.c_str());
}

Notice copy_details(const std::string& report)
{
    std::string error;
    if (set_clipboard_text(report, error)) return {tr(TextId::copied), NoticeKind::Info};
    return {tr_format(TextId::copy_failed, {error}), NoticeKind::Problem};
}
