#pragma once
// Every colour the drawing kit and the window frame use, packed as the library's 0xAABBGGRR values.

#include <imgui.h>

namespace palette {

// Gold family: card ticks, emblem, bar, buttons, step markers.
inline constexpr ImU32 gold = 0xFF5CBADE;
inline constexpr ImU32 light_gold = 0xFF92DEF6;
inline constexpr ImU32 dark_gold = 0xFF287CA8;

// Emblem, card and bar surfaces.
inline constexpr ImU32 shield_fill = 0xFF4E2210;
inline constexpr ImU32 card_fill = 0xE136180C;
inline constexpr ImU32 bar_track = 0xEB1E0C06;
inline constexpr ImU32 bar_shine_peak = 0x5ADCF8FF;
inline constexpr ImU32 bar_shine_edge = 0x00FFFFFF;

// Buttons.
inline constexpr ImU32 secondary_button = 0xFF5C2C18;
inline constexpr ImU32 secondary_button_hovered = 0xFF7A3E24;
inline constexpr ImU32 secondary_button_pressed = 0xFF965030;
inline constexpr ImU32 primary_button_text = 0xFF26140E;

// Window frame.
inline constexpr ImU32 background_top = 0xFF2A1209;
inline constexpr ImU32 background_bottom = 0xFF5C2C15;
inline constexpr ImU32 hairline = 0x9646A6C9;
inline constexpr ImU32 error_red = 0xFF4A4AD6;
inline constexpr ImU32 good_green = 0xFF8CC97E;
inline constexpr ImU32 warning_amber = 0xFF3CAAF0;
inline constexpr ImU32 text_bright = 0xFFDDECF2;
inline constexpr ImU32 text_muted = 0xFFC4A596;
inline constexpr ImU32 text_dim = 0xFF8C6554;
inline constexpr ImU32 text_shadow = 0xA0000000;

// The UI library's own widgets (keyboard focus, popups) and the frame's clear colour.
inline constexpr ImU32 nav_cursor = light_gold;      // the keyboard-focus frame
inline constexpr ImU32 popup_fill = 0xFA3E1C0E;      // near-opaque deep blue
inline constexpr ImU32 modal_dim = 0xA0140804;       // dark dimming behind a modal popup
inline constexpr ImU32 popup_title = secondary_button; // dark blue active title bar
inline constexpr ImU32 list_selected = secondary_button; // a list row under the cursor or the focus
inline constexpr ImU32 list_hovered = secondary_button_hovered;
inline constexpr ImU32 list_pressed = secondary_button_pressed;
inline constexpr ImU32 drop_wash = 0x245CBADE;         // gold, faint: a card that takes a drop
inline constexpr ImU32 clear = background_top;        // what shows before the background is drawn

} // namespace palette
