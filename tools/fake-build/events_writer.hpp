#pragma once
// Event lines for the build events file, and appending them the way the setup expects: open, append, close.

#include <cstdint>
#include <string>
#include <string_view>

#include "scenario.hpp"

// A JSON string literal, quotes included. Bytes of 0x80 and above pass through unchanged (the text is UTF-8);
// quote, backslash and the control characters are escaped.
std::string json_string(std::string_view text);

// The shortest text that reads back as the same double; "null" for values that JSON cannot hold.
std::string json_number(double value);

// The event line (without its line feed) for a start, step, progress, done or error command, stamped with t
// (seconds since the Unix epoch). Empty for every other kind of command.
std::string event_line(const Command& command, double t);

// Wall-clock time in seconds since the Unix epoch.
double wall_clock_seconds();

// Appends bytes to the file at path, creating it when needed: open for append, one write, close. On Windows the
// reader holds the file now and then with read sharing only, so a failed open is retried every 5 ms for up to
// retry_ms. Returns false with a message in error when the bytes could not be written.
bool append_to_file(const std::string& path, std::string_view bytes, int retry_ms, std::string& error);
