#pragma once
// What the window's events asked for since the last turn of the frame loop, beyond what the UI library handles.

#include <string>
#include <vector>

struct WindowInput {
    bool quit_requested = false; // a quit event or the window's close button
    bool dragging = false;       // something is dragged over the window (from a drop's begin to its end)
    bool focus_gained = false;   // the window became the one the keyboard goes to
    std::vector<std::string> dropped; // UTF-8 paths dropped onto the window, in the order they came
};
