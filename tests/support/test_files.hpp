#pragma once
// Files as the tests see them: a temporary folder of their own, whole-file reads, UTF-8 paths on every system.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

std::string read_text(const std::filesystem::path& path); // the whole file; empty when it does not open

// size bytes that differ by offset and by seed, so that a run of them in the wrong place or order shows.
std::string patterned_bytes(std::size_t size, unsigned seed);

// The names of the entries in folder that hold part (temporary files left beside a file, for instance).
std::vector<std::string> names_holding(const std::filesystem::path& folder, std::string_view part);

// A fresh folder under the system's temporary folder, removed with the object.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path;
};

// UTF-8 text of a path, and a path from UTF-8 text (non-ASCII names on every system).
std::string utf8(const std::filesystem::path& path);
std::filesystem::path from_utf8(const std::string& text);

} // namespace fixtures
