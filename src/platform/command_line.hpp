#pragma once
// Windows command lines, written so that CommandLineToArgvW and the C runtime split them back into the arguments.
// Plain UTF-8 text, so the rules are tested on every system; the process layer and the build's PowerShell line both
// quote here.

#include <string>
#include <string_view>
#include <vector>

// One argument: quoted only when it needs to be (empty, or holding white space or a double quote), backslashes
// doubled before a quote and at the end of a quoted one.
std::string quote_argument(std::string_view arg);

// A path, always in double quotes; trailing backslashes are doubled so that the closing quote stays a quote (E:\ would
// otherwise swallow the arguments after it). Paths hold no double quote.
std::string quote_arg(std::string_view path);

struct CommandArgument {
    std::string text;
    bool path = false; // always in quotes (quote_arg), as the build script's paths are written
};

// The program in double quotes, then each argument after a space.
std::string windows_command_line(std::string_view program, const std::vector<CommandArgument>& args);

// The arguments' texts, for systems that take a list.
std::vector<std::string> argument_texts(const std::vector<CommandArgument>& args);
