#include "setup/setup_folder.hpp"

#include <SDL3/SDL_filesystem.h>

#include <filesystem>

#include "platform/utf8_path.hpp"
#include "setup/file_access.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int folders_searched = 4;

} // namespace

std::string find_setup_folder(const std::string& start)
{
    fs::path folder = path_from_utf8(start);
    if (!folder.has_filename()) folder = folder.parent_path();
    for (int i = 0; i < folders_searched && !folder.empty(); ++i) {
        if (anything_at(utf8_from_path(folder / build_script_name))) return utf8_from_path(folder);
        fs::path parent = folder.parent_path();
        if (parent == folder) break; // the root is its own parent
        folder = std::move(parent);
    }
    return {};
}

std::string program_folder()
{
    const char* base = SDL_GetBasePath();
    return base != nullptr ? std::string(base) : std::string(".");
}
