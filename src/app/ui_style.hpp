#pragma once
// Dear ImGui's one-time set-up: input configuration, the embedded font, style values and colours.

void configure_imgui(float display_scale);
