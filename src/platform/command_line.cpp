/*
 * Turns separate arguments into Windows command-line text. windows_command_line chooses per
 * argument between quote_arg for paths and quote_argument for other text, while argument_texts
 * leaves the texts unquoted.
 */
#include "platform/command_line.hpp"

std::string quote_argument(std::string_view arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(arg);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) { // UTF-8 continuation bytes are never a backslash or a quote
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. Two before a
        // quote become 2 * 2 + 1 = 5, the last one escaping the quote; before other characters
        // their number stays the same.
        if (c == '"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string quote_arg(std::string_view path)
{
    std::size_t trailing = 0;
    while (trailing < path.size() && path[path.size() - 1 - trailing] == '\\') ++trailing;
    std::string quoted = "\"";
    quoted.append(path).append(trailing, '\\');
    quoted += '"';
    return quoted;
}

std::string windows_command_line(std::string_view program, const std::vector<CommandArgument>& args)
{
    std::string line = "\"";
    line.append(program);
    line += '"';
    for (const CommandArgument& arg : args)
        line.append(" ").append(arg.path ? quote_arg(arg.text) : quote_argument(arg.text));
    return line;
}

std::vector<std::string> argument_texts(const std::vector<CommandArgument>& args)
{
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const CommandArgument& arg : args) texts.push_back(arg.text);
    return texts;
}
