/*
 * Helpers that let tests write, read and look for files without touching anything outside their
 * own folder. A TempFolder makes its folder on construction and removes it with everything inside
 * on destruction; utf8 and from_utf8 convert paths both ways.
 */
#include "test_files.hpp"

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace fixtures {

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string patterned_bytes(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // The i / 251 term breaks the 256-byte period of i * 31: byte 256 is one more than byte 0.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251 + seed * 101) & 0xff);
    return bytes;
}

std::vector<std::string> names_holding(const fs::path& folder, std::string_view part)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string name = utf8(entry.path().filename());
        if (name.find(part) != std::string::npos) names.push_back(std::move(name));
    }
    return names;
}

TempFolder::TempFolder()
{
    std::mt19937_64 random{std::random_device{}()};
    path = fs::temp_directory_path() / ("cft-setup-" + std::to_string(random()));
    fs::create_directories(path);
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // Removing entries needs write permission on the folder, which a test may have taken away. The
    // error_code overloads keep the destructor from throwing.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path, error);
}

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path from_utf8(const std::string& text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

} // namespace fixtures
