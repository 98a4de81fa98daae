#include "ui/text_fit.hpp"

#include <algorithm>
#include <cstdio>

namespace {

// The UI thread's only.
bool keeping = false;
std::vector<std::string> cut_texts;

} // namespace

float fitting_share(std::string_view text, float natural_width, float room)
{
    if (natural_width <= room) return 1.0f;
    const float share = room > 0.0f ? room / natural_width : 0.0f;
    if (share >= smallest_label_share) return share;
    note_cut_text(text, natural_width, room);
    return 0.0f;
}

LabelFit fit_label(std::string_view text, float natural_width, float width, float padding, float margin)
{
    LabelFit fit;
    // As the style draws it: centred within the padding, or, when wider, from the left padding on; either is fine
    // while the margin is left on the right.
    if (natural_width + padding + std::min(padding, margin) <= width) return fit;
    fit.share = fitting_share(text, natural_width, width - 2.0f * margin);
    if (fit.share == 0.0f) {
        fit.share = 1.0f;
        fit.cut = true;
        return fit;
    }
    fit.padding = (width - natural_width * fit.share) / 2.0f;
    return fit;
}

void keep_cut_texts(bool keep)
{
    keeping = keep;
    if (!keep) cut_texts.clear();
}

void note_cut_text(std::string_view text, float natural_width, float room)
{
    if (!keeping) return;
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, " (needs %.0f px, has %.0f px)", natural_width, room);
    std::string note(text);
    note.append(sizes);
    cut_texts.push_back(std::move(note));
}

std::vector<std::string> take_cut_texts()
{
    std::vector<std::string> taken;
    taken.swap(cut_texts);
    return taken;
}
