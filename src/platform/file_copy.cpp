// What both systems share of a copy: the source checked before it is opened, the chunk loop with its stop and count.
// The per-system files only open, copy a chunk, close and rename.
#include "platform/file_copy.hpp"

#include <algorithm>

#include "platform/utf8_path.hpp"

namespace {

constexpr uint64_t smallest_chunk = 4096;

} // namespace

CopyResult append_file(NewFile* file, const std::string& source, const CopySignals& signals)
{
    if (file == nullptr) return {CopyFault::WriteFailed, {}};
    // Checked before the open: opening a FIFO or a terminal could wait for a writer for ever.
    if (!is_regular_file_at(source)) return {CopyFault::NotAFile, {}};
    CopyResult result;
    CopySource* from = open_copy_source(source, result);
    if (from == nullptr) return result;
    const uint64_t chunk = std::max(signals.chunk_bytes, smallest_chunk);
    for (;;) {
        if (signals.stop.load()) {
            result = {CopyFault::Stopped, {}};
            break;
        }
        const int64_t copied = copy_chunk(from, file, chunk, result);
        if (copied <= 0) break;
        signals.bytes_done.fetch_add(static_cast<uint64_t>(copied));
        if (signals.after_chunk != nullptr && *signals.after_chunk) (*signals.after_chunk)();
    }
    close_copy_source(from);
    return result;
}
