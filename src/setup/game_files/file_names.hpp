#pragma once
// What a file's name says: a game package, a keys file. The same rules for the dialogs' filters, the in-app browser,
// the folder search and drops.

#include <string>
#include <string_view>

inline constexpr std::string_view package_extension = "nsp";
inline constexpr std::string_view keys_file_extensions[] = {"keys", "txt"};

// The text with A-Z lowered; other bytes (UTF-8 among them) stay.
std::string ascii_lowercase(std::string_view text);


// The name ends in "." and the extension, in any case, after at least one other character: ".nsp" alone is a hidden
// file, not a package.
bool has_extension(std::string_view name, std::string_view extension);

// The name ends in ".nsp" in any case: a package as the dialogs and the folder search take it.
bool is_package_name(std::string_view name);

// The name ends in one of the keys files' extensions, in any case.
bool is_keys_file_name(std::string_view name);

// The extensions as a file dialog's pattern: "keys;txt".
const char* keys_file_pattern();
