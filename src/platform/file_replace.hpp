#pragma once
// Replacing a file whole: the one way the program saves its own files (setup.ini, the built record, the record of
// checked files). The bytes go to a temporary file beside the target, created exclusively under a name of its own, so
// nothing that already stands there (a FIFO, a file, a link) is ever opened or overwritten; then it is renamed over
// the target. A crash, a full disk or a stop leaves the old file whole, and a failed write leaves no temporary behind.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

enum class ReplaceFault : int32_t {
    None = 0,
    NoPath,         // the path is empty
    FolderInTheWay, // a folder has the target's name
    NotAFile,       // something that is no regular file has it (FIFO, socket, device, a link loop): left alone
    DiskFull,       // the system took fewer bytes than given
    Stopped,        // asked to stop before the rename
    System,         // a folder, the temporary or the rename failed: system_reason says why
};

struct ReplaceResult {
    ReplaceFault fault = ReplaceFault::None;
    std::string system_reason; // the system's own words, without the path; with System only
};

// A target that is a link is written where the link leads (through links to links); the link stays. Missing folders
// are created. A stop that is set before the rename removes the temporary and leaves the target as it was.
ReplaceResult replace_file(const std::string& path, std::string_view bytes, const std::atomic<bool>* stop = nullptr);

// The names a temporary for target takes, tried in turn until one can be created: "<target>.tmp-<process id>-<n>".
inline constexpr int temporary_names_tried = 100;
std::string temporary_name(const std::string& target, int attempt);

// Removes what an abandoned replace_file of this process may have left beside path (regular files at its temporary
// names only). For a writer given up at exit: whatever it still does after this cannot half-write the target.
void remove_temporaries(const std::string& path);

// The per-system half of replace_file, on a target already checked: the first free temporary name created
// exclusively, written, renamed over target; removed on any failure.
ReplaceResult replace_through_temporary(const std::string& target, std::string_view bytes,
                                        const std::atomic<bool>* stop);
