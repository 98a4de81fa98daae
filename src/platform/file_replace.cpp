// What both systems share: the target checked and its links followed, the folders made, the temporary names. The
// per-system files only create, write, rename and remove.
#include "platform/file_replace.hpp"

#include <filesystem>
#include <system_error>

#include "platform/process.hpp"
#include "platform/utf8_path.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int link_levels = 8; // links to links are followed this far

// Where a link leads (a relative target is taken from the link's folder), followed through links to links; the path
// itself when it is no link.
fs::path link_target(const fs::path& path)
{
    fs::path target = path;
    for (int level = 0; level < link_levels; ++level) {
        std::error_code error;
        if (!fs::is_symlink(target, error)) break;
        const fs::path next = fs::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

} // namespace

ReplaceResult replace_file(const std::string& path, std::string_view bytes, const std::atomic<bool>* stop)
{
    if (path.empty()) return {ReplaceFault::NoPath, {}};
    const fs::path target = link_target(path_from_utf8(path));
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    if (fs::is_directory(status)) return {ReplaceFault::FolderInTheWay, {}};
    // A rename over a device or a FIFO would take its place; a link still there is a loop or too deep a chain.
    if (fs::exists(status) && !fs::is_regular_file(status)) return {ReplaceFault::NotAFile, {}};

    const fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (error) return {ReplaceFault::System, error.message()};
    }
    return replace_through_temporary(utf8_from_path(target), bytes, stop);
}

std::string temporary_name(const std::string& target, int attempt)
{
    return target + ".tmp-" + std::to_string(current_process_id()) + "-" + std::to_string(attempt);
}

void remove_temporaries(const std::string& path)
{
    if (path.empty()) return;
    const std::string target = utf8_from_path(link_target(path_from_utf8(path)));
    for (int attempt = 0; attempt < temporary_names_tried; ++attempt) {
        const fs::path temporary = path_from_utf8(temporary_name(target, attempt));
        std::error_code error;
        if (fs::is_regular_file(fs::symlink_status(temporary, error))) fs::remove(temporary, error);
    }
}
