#include "setup/game_files/split_parts.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/utf8_path.hpp"
#include "setup/game_files/file_names.hpp"

namespace fs = std::filesystem;

std::optional<SplitParts> split_parts_of(const std::string& path)
{
    if (path.empty() || !is_package_name(file_name_of(path)) || !is_folder_at(path)) return std::nullopt;
    // Each number's entry, as listed: a part is a regular file (links followed); anything else there is missing.
    std::array<std::optional<std::string>, split_parts_limit> found;
    std::array<bool, split_parts_limit> listed{};
    int highest = -1;
    std::error_code error;
    fs::directory_iterator entries(path_from_utf8(path), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const int number = split_part_number(utf8_from_path(entries->path().filename()));
        if (number < 0 || listed[static_cast<std::size_t>(number)]) continue;
        listed[static_cast<std::size_t>(number)] = true;
        highest = std::max(highest, number);
        std::error_code status_error;
        if (fs::is_regular_file(entries->status(status_error)) && !status_error)
            found[static_cast<std::size_t>(number)] = utf8_from_path(entries->path());
    }
    if (!listed[0]) return std::nullopt;
    SplitParts parts;
    for (int number = 0; number <= highest; ++number) {
        const std::optional<std::string>& part = found[static_cast<std::size_t>(number)];
        const std::optional<uint64_t> size = part ? regular_file_size(*part) : std::nullopt;
        if (!size) {
            parts.missing = number;
            break;
        }
        parts.paths.push_back(*part);
        parts.sizes.push_back(*size);
        parts.total_size += *size;
    }
    return parts;
}

std::string split_package_of_part(const std::string& path)
{
    if (split_part_number(file_name_of(path)) < 0) return {};
    const std::string folder = parent_folder(path);
    return split_parts_of(folder) ? folder : std::string();
}
