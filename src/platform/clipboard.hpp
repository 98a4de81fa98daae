#pragma once
// The desktop's clipboard, for text the user pastes elsewhere.

#include <string>

// Puts text on the clipboard; false with error set when the system refused it.
bool set_clipboard_text(const std::string& text, std::string& error);
