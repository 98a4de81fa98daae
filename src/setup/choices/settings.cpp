#include "setup/choices/settings.hpp"

#include <SDL3/SDL_filesystem.h>

#include <filesystem>
#include <system_error>

#include "platform/file_replace.hpp"
#include "platform/utf8_path.hpp"
#include "text/texts.hpp"
#include "setup/game_files/file_access.hpp"

namespace {

constexpr std::size_t release_tag_limit = 63;
constexpr std::string_view release_trailing_space = " \t\n\v\f\r";

constexpr int oversized_names = 100;

bool is_oversized(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path_from_utf8(path), error);
    return !error && is_regular_file_at(path) && size > settings_size_limit;
}

// Moves the file to the first free "<path>.too-large", "<path>.too-large-2", ...; false when none is free or the move
// failed.
bool move_aside(const std::string& path)
{
    for (int n = 1; n <= oversized_names; ++n) {
        std::string aside = path;
        aside.append(oversized_suffix);
        if (n > 1) aside.append("-").append(std::to_string(n));
        if (anything_at(aside)) continue;
        return SDL_RenamePath(path.c_str(), aside.c_str());
    }
    return false;
}

// The reason a save failed, as the user reads it.
std::string replace_reason(const ReplaceResult& result)
{
    switch (result.fault) {
    case ReplaceFault::NoPath: return tr(TextId::save_no_path);
    case ReplaceFault::FolderInTheWay: return tr(TextId::save_folder_in_the_way);
    case ReplaceFault::NotAFile: return tr(TextId::save_not_a_file);
    case ReplaceFault::DiskFull: return tr(TextId::save_disk_full);
    case ReplaceFault::System:
        if (!result.system_reason.empty()) return result.system_reason;
        break;
    case ReplaceFault::None:
    case ReplaceFault::Stopped: break;
    }
    return tr(TextId::save_unknown_error);
}

std::string value_of(const IniMap& map, const char* key)
{
    const auto found = map.find(key);
    return found != map.end() ? found->second : std::string();
}

} // namespace

IniMap parse_ini(std::string_view text)
{
    IniMap map;
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF"; // editors put one before the first key
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark) text.remove_prefix(byte_order_mark.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Carriage returns at the end go (CR LF, and what an editor doubled); spaces stay, as a folder name may end in
        // them. No value ends in a CR, so whatever is read is written and read back the same.
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && line.front() != '#')
            map[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return map;
}

std::string format_ini(const IniMap& map)
{
    std::string text = settings_comment;
    text += '\n';
    for (const auto& [key, value] : map) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    }
    return text;
}

IniMap read_ini(const std::string& path)
{
    // One byte more than the limit tells an oversized file from one of exactly the limit.
    const std::optional<std::string> text = read_file_head(path, settings_size_limit + 1);
    if (!text || text->size() > settings_size_limit) return {};
    return parse_ini(*text);
}

bool write_ini(const std::string& path, const IniMap& map, std::string* reason)
{
    const ReplaceResult result = replace_file(path, format_ini(map));
    if (result.fault == ReplaceFault::None) return true;
    if (reason != nullptr) *reason = replace_reason(result);
    return false;
}

FileChoices choices_from_ini(const IniMap& map)
{
    FileChoices choices;
    for (const ChoiceSpec& spec : choice_specs) choices.*spec.field = value_of(map, spec.ini_key);
    return choices;
}

bool save_choices(const std::string& settings_path, const FileChoices& choices, std::string* reason)
{
    // A file that is there but cannot be read holds entries that a rewrite would lose: it is left alone.
    if (anything_at(settings_path) && !is_folder_at(settings_path) && !read_file_head(settings_path, 1)) {
        if (reason != nullptr) *reason = tr(TextId::save_unreadable);
        return false;
    }
    IniMap map = read_ini(settings_path);
    if (map.empty() && is_oversized(settings_path) && !move_aside(settings_path)) {
        if (reason != nullptr) *reason = tr(TextId::save_too_large);
        return false;
    }
    for (const ChoiceSpec& spec : choice_specs) map[spec.ini_key] = choices.*spec.field;
    return write_ini(settings_path, map, reason);
}

bool storable_path(std::string_view path)
{
    return path.find_first_of("\r\n") == std::string_view::npos;
}

std::string build_signature(const std::string& release, const FileChoices& choices)
{
    std::string signature = release;
    for (const ChoiceSpec& spec : choice_specs) signature.append("|").append(choices.*spec.field);
    return signature;
}

std::string release_tag_from_bytes(std::string_view bytes)
{
    bytes = bytes.substr(0, release_tag_limit);
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::size_t last = bytes.find_last_not_of(release_trailing_space);
    if (last == std::string_view::npos) return default_release;
    return std::string(bytes.substr(0, last + 1));
}

std::string read_release_tag(const std::string& release_file)
{
    const std::optional<std::string> bytes = read_file_head(release_file, release_tag_limit);
    return bytes ? release_tag_from_bytes(*bytes) : std::string(default_release);
}
