// What both systems share of a copy: the source opened and judged, the chunk loop with its stop and count. The
// per-system files only copy a chunk, close and rename.
#include "platform/file_copy.hpp"

#include <algorithm>

#include "platform/file_read.hpp"

namespace {

constexpr uint64_t smallest_chunk = 4096;

} // namespace

CopyResult append_file(NewFile* file, const std::string& source, const CopySignals& signals)
{
    if (file == nullptr) return {CopyFault::WriteFailed, {}};
    ReadOpen opened;
    OpenedFile* read = open_file_to_read(source, opened);
    if (read == nullptr)
        return opened.fault == ReadFault::Unreadable ? CopyResult{CopyFault::ReadFailed, opened.system_reason}
                                                     : CopyResult{CopyFault::NotAFile, {}};
    CopyResult result;
    CopySource* from = copy_source_of(read);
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
