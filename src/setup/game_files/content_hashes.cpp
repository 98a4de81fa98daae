#include "setup/game_files/content_hashes.hpp"

#include <SDL3/SDL_iostream.h>

#include <algorithm>
#include <memory>

#include "platform/file_read.hpp"
#include "platform/sha256.hpp"
#include "platform/utf8_path.hpp"
#include "setup/game_files/file_names.hpp"
#include "text/hex_digits.hpp"

namespace {

constexpr std::size_t content_id_digits = 32;
constexpr std::string_view content_suffixes[] = {".nca", ".cnmt.nca"};


// Hashes size bytes from the stream's place; false when they could not all be read or hashing failed.
bool hash_range(SDL_IOStream* file, uint64_t size, std::vector<unsigned char>& buffer, Sha256* hash,
                const CheckSignals& signals, bool& stopped)
{
    while (size > 0) {
        if (signals.stop.load(std::memory_order_relaxed)) {
            stopped = true;
            return false;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(size, buffer.size()));
        if (signals.before_read != nullptr) (*signals.before_read)();
        const std::size_t got = SDL_ReadIO(file, buffer.data(), want);
        if (got == 0) return false;
        if (!sha256_update(hash, buffer.data(), got)) return false;
        signals.bytes_done.fetch_add(got, std::memory_order_relaxed);
        size -= got;
    }
    return true;
}

} // namespace

std::optional<ContentId> content_id_of_name(std::string_view name)
{
    if (name.size() <= content_id_digits) return std::nullopt;
    const std::string_view suffix = name.substr(content_id_digits);
    if (std::find(std::begin(content_suffixes), std::end(content_suffixes), suffix) == std::end(content_suffixes))
        return std::nullopt;
    ContentId id{};
    for (std::size_t i = 0; i < id.size(); ++i) {
        const int high = hex_digit_value(name[2 * i]);
        const int low = hex_digit_value(name[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        id[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return id;
}

std::vector<Pfs0File> content_files(const std::vector<Pfs0File>& files)
{
    std::vector<Pfs0File> contents;
    for (const Pfs0File& file : files)
        if (content_id_of_name(file.name)) contents.push_back(file);
    std::stable_sort(contents.begin(), contents.end(),
                     [](const Pfs0File& a, const Pfs0File& b) { return a.offset < b.offset; });
    return contents;
}

ContentCheckResult check_package_contents(const std::string& path, const CheckSignals& signals)
{
    ContentCheckResult result;
    ReadOpen opened;
    SDL_IOStream* file = open_read_stream(path, opened); // one open, judged: the file read is the file measured
    if (file == nullptr) return result;
    const std::optional<std::vector<Pfs0File>> files = read_package_files_in(file);
    const Sint64 file_size = SDL_GetIOSize(file);
    const std::vector<Pfs0File> contents = files ? content_files(*files) : std::vector<Pfs0File>{};
    bool complete = files.has_value() && file_size >= 0;
    const auto size = static_cast<uint64_t>(file_size);
    for (const Pfs0File& content : contents)
        if (content.offset > size || content.size > size - content.offset) complete = false;
    if (!complete) {
        SDL_CloseIO(file);
        return result;
    }
    std::vector<unsigned char> buffer(check_read_size);
    result.outcome = CheckOutcome::Match;
    for (const Pfs0File& content : contents) {
        bool stopped = false;
        Sha256* hash = sha256_begin();
        const bool hashed = hash != nullptr &&
                            SDL_SeekIO(file, static_cast<Sint64>(content.offset), SDL_IO_SEEK_SET) >= 0 &&
                            hash_range(file, content.size, buffer, hash, signals, stopped);
        const Sha256Digest digest = sha256_end(hash);
        if (!hashed) {
            result.outcome = stopped ? CheckOutcome::Stopped : CheckOutcome::Unreadable;
            break;
        }
        ++result.contents;
        const ContentId id = *content_id_of_name(content.name);
        if (!std::equal(id.begin(), id.end(), digest.begin())) {
            result.outcome = CheckOutcome::Damaged;
            result.damaged_entry = content.name;
            break;
        }
    }
    SDL_CloseIO(file);
    return result;
}

uint64_t content_bytes_of(const std::string& path)
{
    const std::optional<std::vector<Pfs0File>> files = read_package_files(path);
    uint64_t total = 0;
    if (files)
        for (const Pfs0File& content : content_files(*files)) total += content.size;
    return total;
}
