/*
 * Passes one pick at a time between threads under picker_lock: begin_picker claims the mailbox,
 * on_picker_done fills and releases it, and take_picked_path empties it.
 */
#include "setup/pickers/picker_mailbox.hpp"

bool begin_picker(PickerMailbox& mailbox, PickerKind kind)
{
    const std::lock_guard lock(mailbox.picker_lock);
    if (mailbox.picker_open) return false;
    mailbox.picker_open = true;
    mailbox.pending_picker = kind;
    mailbox.picker_results.clear();
    return true;
}

void on_picker_done(void* user_data, const char* const* paths, int)
{
    auto& mailbox = *static_cast<PickerMailbox*>(user_data);
    const std::lock_guard lock(mailbox.picker_lock);
    mailbox.picker_results.clear();
    // A null list and one with no paths both leave the results empty, which counts as a cancel.
    for (; paths != nullptr && *paths != nullptr; ++paths) mailbox.picker_results.emplace_back(*paths);
    mailbox.picker_open = false;
}

std::optional<PickedPath> take_picked_path(PickerMailbox& mailbox)
{
    const std::lock_guard lock(mailbox.picker_lock);
    if (mailbox.picker_open || mailbox.pending_picker == PickerKind::NoPicker) return std::nullopt;
    const PickerKind kind = mailbox.pending_picker;
    // Cleared before the cancel test, so a cancel is used up too.
    mailbox.pending_picker = PickerKind::NoPicker;
    if (mailbox.picker_results.empty()) return std::nullopt; // cancelled: nothing changes, nothing is saved
    return PickedPath{kind, mailbox.picker_results.front()};
}
