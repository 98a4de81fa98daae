#pragma once
// Where a picker's result waits for the main thread. A native dialog reports on a thread of its own; its callback only
// copies the paths in here, and the main thread takes them at the start of the next frame. The in-app browser hands
// its result over the same way.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "setup/pickers/picker_kinds.hpp"

struct PickerMailbox {
    std::mutex picker_lock;                           // guards the three fields below
    PickerKind pending_picker = PickerKind::NoPicker; // opened last and not yet taken
    std::vector<std::string> picker_results;          // UTF-8 paths; empty after a cancel or an error
    bool picker_open = false;                         // at most one picker at a time
};

struct PickedPath {
    PickerKind kind = PickerKind::NoPicker;
    std::string path;

    bool operator==(const PickedPath&) const = default;
};

// Marks a picker of this kind as open; false (and nothing changes) while another one is open.
bool begin_picker(PickerMailbox& mailbox, PickerKind kind);

// The dialogs' completion callback (any thread). user_data is the PickerMailbox; paths is null on error, empty on a
// cancel.
void on_picker_done(void* user_data, const char* const* paths, int filter);

// The finished picker's first path, once; nothing while it is open, after a cancel or when none was opened.
std::optional<PickedPath> take_picked_path(PickerMailbox& mailbox);
