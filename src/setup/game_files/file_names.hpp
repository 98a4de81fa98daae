#pragma once
// What a file's name says: a game package, a keys file. The same rules for the dialogs' filters, the in-app browser,
// the folder search and drops.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view package_extension = "nsp";
// Dumps in forms the build does not take, named by the extension when their header says nothing.
inline constexpr std::string_view cartridge_image_extension = "xci";
inline constexpr std::string_view compressed_package_extension = "nsz";
inline constexpr std::string_view compressed_cartridge_extension = "xcz";
inline constexpr std::string_view compressed_content_extension = "ncz"; // a content entry inside either
inline constexpr std::string_view keys_file_extensions[] = {"keys", "txt"};

// The text with A-Z lowered; other bytes (UTF-8 among them) stay.
std::string ascii_lowercase(std::string_view text);


// The name ends in "." and the extension, in any case, after at least one other character: ".nsp" alone is a hidden
// file, not a package.
bool has_extension(std::string_view name, std::string_view extension);

// The name ends in ".nsp" in any case: a package as the dialogs and the folder search take it.
bool is_package_name(std::string_view name);

// The name ends in ".xci", ".nsz" or ".xcz" in any case: a dump the build cannot take, which setup names.
bool is_other_dump_name(std::string_view name);

// A split package's part: two hex digits ("00", "1F"); its number, or -1 for any other name.
int split_part_number(std::string_view name);

// The name a split package's part has: "00" for 0.
std::string split_part_name(int number);

// 16 hex digits (either case) as a title id; 0 when the text is shorter or any of them is no hex digit.
inline constexpr std::size_t title_id_digits = 16;
uint64_t title_id_of_digits(std::string_view digits);

// The title id in a ticket's name ("<16 hex digits><16 hex digits>.tik"); 0 for any other name.
uint64_t title_id_of_ticket_name(std::string_view name);

// The name ends in one of the keys files' extensions, in any case.
bool is_keys_file_name(std::string_view name);

// The extensions as a file dialog's pattern: "keys;txt".
const char* keys_file_pattern();
