#pragma once
// Dear ImGui's one-time set-up: input configuration, the embedded font, style values and colours.

void configure_imgui(float display_scale);

// Every frame, before it begins: the style's sizes (paddings, spacings, roundings) and its fonts at the UI scale, so
// the whole layout keeps its proportions at every window size.
void apply_ui_scale(float ui_scale);
