#pragma once
// The user's saved choices (setup.ini), the record of the last good build (build/setup-built.ini), the key=value text
// both are written in, and the release tag.

#include <map>
#include <string>
#include <string_view>

#include "setup/choices/choice_table.hpp"

// Ordered by the keys' bytes: matching is case-sensitive and a written file lists its keys sorted.
using IniMap = std::map<std::string, std::string>;

inline constexpr const char* settings_comment =
    "# CFT Recomp Setup: the files you picked (paths only; nothing is copied)";
inline constexpr const char* built_key = "built";
inline constexpr const char* default_release = "dev";

// A settings file larger than this is not ours: it reads as empty, and the next save first moves it aside to
// "<name>.too-large" (or "-2", "-3" ... when taken), so nothing it held is lost.
inline constexpr std::size_t settings_size_limit = 4u << 20;
inline constexpr const char* oversized_suffix = ".too-large";

IniMap parse_ini(std::string_view text);
std::string format_ini(const IniMap& map);

// An unreadable or missing file gives an empty map.
IniMap read_ini(const std::string& path);

// Replaces the file whole (replace_file: an exclusively created temporary renamed over it), so a crash or a full disk
// leaves the old file whole. A path that is a link is written where the link leads; something at path that is no file
// (a FIFO, a device) is left alone. Creates missing folders. False when anything failed, with a short reason when
// asked for; callers may ignore it.
bool write_ini(const std::string& path, const IniMap& map, std::string* reason = nullptr);

FileChoices choices_from_ini(const IniMap& map);

// Stores the four choices (empty ones too) in the settings file; every other entry survives. An oversized file is moved
// aside first; a file that cannot be read is left alone. False (with a short reason when asked for) when the choices
// were not stored.
bool save_choices(const std::string& settings_path, const FileChoices& choices, std::string* reason = nullptr);

// A path the settings file can hold: one line, so no line feed or carriage return in it.
bool storable_path(std::string_view path);

// release|base|update|keys|dlc_dir: what a good build was made from.
std::string build_signature(const std::string& release, const FileChoices& choices);

// The tag from the first 63 bytes of a RELEASE file (up to a zero byte, trailing white space removed), "dev" if empty.
std::string release_tag_from_bytes(std::string_view bytes);
// The tag of the file at path; "dev" when it cannot be read.
std::string read_release_tag(const std::string& release_file);
