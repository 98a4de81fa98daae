#pragma once
// Texts drawn into a fixed width. A button's label that would come closer to the button's right edge than a small
// margin is centred with less padding, and drawn smaller when it must, down to a floor, rather than cut.
// One that does not fit even then is noted, so that a layout check that draws every screen (cft-screen-shots
// --check-fit, in every language, at the base size and at the smallest UI scale) can name it.

#include <string>
#include <string_view>
#include <vector>

// The least share of its size a label may be drawn at to fit.
inline constexpr float smallest_label_share = 0.85f;

struct LabelFit {
    float share = 1.0f;    // of the font size
    float padding = -1.0f; // the side padding to centre it with; negative: the style's own
    bool cut = false;      // does not fit even at the floor (then drawn as it is)
};

// The share of its size a text of this natural width is drawn at to fit room: 1 when it fits as it is, else at least
// smallest_label_share; 0 when even that is too wide (the text is then noted as cut, and its place shortens it).
float fitting_share(std::string_view text, float natural_width, float room);

// How a label of this natural width fits a button of this width, with the style's side padding and the least margin
// left on each side.
LabelFit fit_label(std::string_view text, float natural_width, float width, float padding, float margin);

// Notes are kept only while a check asks for them: a text that does not fit is met again every frame, and the
// program itself never reads them.
void keep_cut_texts(bool keep);

// Notes a text that did not fit its room (and was shortened or cut where it is drawn).
void note_cut_text(std::string_view text, float natural_width, float room);

// The texts noted since the last call, each as "<text> (needs N px, has M px)"; the notes are cleared.
std::vector<std::string> take_cut_texts();
