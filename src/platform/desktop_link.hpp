#pragma once
// A launcher on the user's desktop: a shell link (.lnk) on Windows, a .desktop entry elsewhere.

#include <string>

struct DesktopLink {
    std::string name;           // the file's name without extension, and the launcher's title
    std::string target;         // the program started
    std::string working_folder; // where it starts
    std::string description;
};

// Writes (or replaces) the launcher in the Desktop folder; false when it could not be made.
bool create_desktop_link(const DesktopLink& link);

// Where create_desktop_link puts it.
std::string desktop_link_path(const DesktopLink& link);
