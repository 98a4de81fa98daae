/*
 * Turns the text of a script into a list of Command values, and builds such a list in code for
 * runs without a script. parse_scenario cuts the text into lines and hands each to
 * parse_scenario_line, which looks the first word up in command_names and then either keeps the
 * remainder as raw text or runs tokenize and parse_arguments on it. parse_arguments calls
 * check_tokens before it reads values, so the option readers can rely on known, unrepeated keys.
 * Errors travel up as a bool and a message, and parse_scenario adds the line number.
 */
#include "scenario.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "setup/default_steps.hpp"
#include "text/hex_digits.hpp"

namespace {

// One argument of a command. For a positional word key stays empty and value holds the word; a
// quoted word such as "a=b" counts as positional even though it contains an equals sign.
struct Token {
    bool is_option = false; // key=value
    std::string key;
    std::string value;
};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Digits, capitals and underscores are not key characters, so "Id=1" is read as a plain word and
// not as an option.
bool is_key_char(char c)
{
    return (c >= 'a' && c <= 'z') || c == '-';
}

// Reads a double-quoted value starting at text[pos] == '"'; pos ends after the closing quote.
bool read_quoted(std::string_view text, std::size_t& pos, std::string& out, std::string& error)
{
    ++pos;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '"') {
            // A closing quote has to be followed by a blank or the end of the line, so "a"b is
            // refused instead of being read as one joined word or as two arguments.
            if (pos < text.size() && !is_blank(text[pos])) {
                error = "unexpected text after a closing quote";
                return false;
            }
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape; this leaves the while loop and
        // ends in the missing quote error.
        if (pos >= text.size()) break;
        char e = text[pos++];
        switch (e) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Both positions are tested against the size before they are read, and an absent digit
            // counts as -1, like a wrong one. \x41 gives 4 * 16 + 1 = 65, the letter A. \x00 and
            // values above 127 are accepted too, so the result need not be printable or valid
            // UTF-8.
            int hi = pos < text.size() ? hex_digit_value(text[pos]) : -1;
            int lo = pos + 1 < text.size() ? hex_digit_value(text[pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                error = "\\x needs two hexadecimal digits";
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            error = std::string("unknown escape \\") + e;
            return false;
        }
    }
    error = "missing closing quote";
    return false;
}

// Splits the arguments of a command into positional words and key=value options.
bool tokenize(std::string_view text, std::vector<Token>& tokens, std::string& error)
{
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && is_blank(text[pos])) ++pos;
        if (pos >= text.size()) return true;
        Token token;
        if (text[pos] == '"') {
            if (!read_quoted(text, pos, token.value, error)) return false;
            tokens.push_back(std::move(token));
            continue;
        }
        // Looks ahead without moving pos: if no '=' follows the key characters, the word is read
        // again from its start as a plain value. "=x" has an empty key and so stays positional.
        std::size_t key_end = pos;
        while (key_end < text.size() && is_key_char(text[key_end])) ++key_end;
        if (key_end > pos && key_end < text.size() && text[key_end] == '=') {
            token.is_option = true;
            token.key = std::string(text.substr(pos, key_end - pos));
            pos = key_end + 1;
            if (pos < text.size() && text[pos] == '"') {
                if (!read_quoted(text, pos, token.value, error)) return false;
                tokens.push_back(std::move(token));
                continue;
            }
        }
        // Reads an unquoted value. After "text=" followed by a blank or the line end the loop adds
        // nothing, and the option is stored with an empty value, which differs from being absent.
        while (pos < text.size() && !is_blank(text[pos])) {
            if (text[pos] == '"') {
                error = "a quote may only start a value";
                return false;
            }
            token.value += text[pos++];
        }
        tokens.push_back(std::move(token));
    }
}

// from_chars takes no leading blanks and no plus sign, and reports overflow as an error. Comparing
// ptr with end rejects trailing characters: "12x" fails, although out has already been set to 12.
bool parse_int(const std::string& text, int64_t& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parse_number(const std::string& text, double& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars also accepts "inf" and "nan", so the isfinite test is needed to turn those away.
    return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(out);
}

// Keeps empty parts: "a,,b" gives a, an empty string and b. Only an empty text gives no parts at
// all, so "files=" means an empty list and not a list with one empty name.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t begin = 0;
    for (;;) {
        std::size_t at = text.find(separator, begin);
        parts.push_back(text.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
        if (at == std::string::npos) return parts;
        begin = at + 1;
    }
}

// Checks the tokens of a command against what it accepts: at most max_positional words and the listed options,
// each option at most once.
bool check_tokens(const std::vector<Token>& tokens, std::string_view name, std::size_t max_positional,
                  std::initializer_list<std::string_view> options, std::string& error)
{
    std::size_t positional = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (!token.is_option) {
            if (++positional > max_positional) {
                error = "unexpected argument '" + token.value + "' for " + std::string(name);
                return false;
            }
            continue;
        }
        bool known = false;
        for (std::string_view option : options) known = known || option == token.key;
        if (!known) {
            error = "unknown option '" + token.key + "' for " + std::string(name);
            return false;
        }
        // Only earlier tokens are compared, so the error is raised at the second use. Without this
        // check find_option would silently take the first of two values.
        for (std::size_t j = 0; j < i; ++j) {
            if (tokens[j].is_option && tokens[j].key == token.key) {
                error = "option '" + token.key + "' given twice";
                return false;
            }
        }
    }
    return true;
}

const Token* find_option(const std::vector<Token>& tokens, std::string_view key)
{
    for (const Token& token : tokens) {
        if (token.is_option && token.key == key) return &token;
    }
    return nullptr;
}

const Token* first_positional(const std::vector<Token>& tokens)
{
    for (const Token& token : tokens) {
        if (!token.is_option) return &token;
    }
    return nullptr;
}

// An absent option returns true and leaves out as it was; false is kept for a value that is there
// but malformed. out is written only after the value has passed.
bool number_option(const std::vector<Token>& tokens, std::string_view key, std::optional<double>& out,
                   std::string& error)
{
    const Token* token = find_option(tokens, key);
    if (!token) return true;
    double value = 0;
    if (!parse_number(token->value, value)) {
        error = std::string(key) + "=" + token->value + " is not a finite number";
        return false;
    }
    out = value;
    return true;
}

// min is inclusive. INT64_MIN stands for no lower limit, and the message then leaves the limit
// out. per=0 with a min of 1 reports "per=0 is not a whole number of at least 1".
bool int_option(const std::vector<Token>& tokens, std::string_view key, int64_t min, std::optional<int64_t>& out,
                std::string& error)
{
    const Token* token = find_option(tokens, key);
    if (!token) return true;
    int64_t value = 0;
    if (!parse_int(token->value, value) || value < min) {
        error = std::string(key) + "=" + token->value + " is not a whole number";
        if (min > INT64_MIN) error += " of at least " + std::to_string(min);
        return false;
    }
    out = value;
    return true;
}

void text_option(const std::vector<Token>& tokens, std::string_view key, std::optional<std::string>& out)
{
    if (const Token* token = find_option(tokens, key)) out = token->value;
}

// "print hello  world" keeps everything after the one blank that ends the command word.
std::string rest_of_line(std::string_view args)
{
    if (!args.empty() && is_blank(args.front())) args.remove_prefix(1);
    return std::string(args);
}

bool parse_exit_code(const std::vector<Token>& tokens, std::string_view name, bool required, int& code,
                     std::string& error)
{
    const Token* token = first_positional(tokens);
    if (!token) {
        if (required) error = std::string(name) + " needs an exit code";
        return !required;
    }
    int64_t value = 0;
    if (!parse_int(token->value, value) || value < 0 || value > 255) {
        error = std::string(name) + " code '" + token->value + "' is not a whole number from 0 to 255";
        return false;
    }
    code = static_cast<int>(value);
    return true;
}

// Fills command from the tokens of one line; name only goes into messages. On false command may be
// half filled, so the caller has to discard it. A new CommandKind needs a case here as well as a
// row in command_names; as there is no default label, compilers can warn about a forgotten case.
bool parse_arguments(CommandKind kind, std::string_view name, const std::vector<Token>& tokens, Command& command,
                     std::string& error)
{
    switch (kind) {
    case CommandKind::Start: {
        if (!check_tokens(tokens, name, 0, {"log", "steps"}, error)) return false;
        text_option(tokens, "log", command.log);
        if (const Token* token = find_option(tokens, "steps")) {
            std::vector<ScenarioStep> steps;
            for (const std::string& item : split(token->value, ',')) {
                // Splits at the first colon, so a label may contain colons but not commas:
                // "check:Part 1: files" gives the id check and the label "Part 1: files". Empty
                // ids and labels are let through.
                std::size_t colon = item.find(':');
                if (colon == std::string::npos) {
                    error = "step '" + item + "' has no label (write id:Label)";
                    return false;
                }
                steps.push_back({item.substr(0, colon), item.substr(colon + 1)});
            }
            command.steps = std::move(steps);
        }
        return true;
    }
    case CommandKind::Step:
        if (!check_tokens(tokens, name, 1, {}, error)) return false;
        if (const Token* token = first_positional(tokens)) command.id = token->value;
        return true;
    case CommandKind::Progress: {
        if (!check_tokens(tokens, name, 1, {"fraction", "done", "total", "eta", "files", "text"}, error)) {
            return false;
        }
        if (const Token* token = first_positional(tokens)) command.id = token->value;
        // The numbers are checked for form only: a negative count, a fraction of 1.5 or a done
        // above total is stored as written.
        if (!number_option(tokens, "fraction", command.fraction, error)) return false;
        if (!int_option(tokens, "done", INT64_MIN, command.done, error)) return false;
        if (!int_option(tokens, "total", INT64_MIN, command.total, error)) return false;
        if (!number_option(tokens, "eta", command.eta, error)) return false;
        if (const Token* token = find_option(tokens, "files")) command.files = split(token->value, ',');
        text_option(tokens, "text", command.text);
        return true;
    }
    case CommandKind::Units: {
        if (!check_tokens(tokens, name, 1, {"total", "per", "every"}, error)) return false;
        if (const Token* token = first_positional(tokens)) command.id = token->value;
        if (!int_option(tokens, "total", 1, command.total, error)) return false;
        if (!command.total) {
            error = "units needs total=<count>";
            return false;
        }
        // int_option needs an optional to show whether the option was given. The fields themselves
        // are plain numbers whose defaults, 5 and 100, remain when it was not. every may be 0, per
        // may not.
        std::optional<int64_t> per, every;
        if (!int_option(tokens, "per", 1, per, error)) return false;
        if (!int_option(tokens, "every", 0, every, error)) return false;
        command.per = per.value_or(command.per);
        command.every_ms = every.value_or(command.every_ms);
        return true;
    }
    case CommandKind::Flood:
    case CommandKind::FloodNoLf: {
        if (!check_tokens(tokens, name, 1, {}, error)) return false;
        const Token* token = first_positional(tokens);
        if (!token || !parse_int(token->value, command.bytes) || command.bytes < 0) {
            error = "flood needs a whole number of bytes (0 or more)";
            return false;
        }
        return true;
    }
    case CommandKind::Sleep: {
        if (!check_tokens(tokens, name, 1, {}, error)) return false;
        const Token* token = first_positional(tokens);
        if (!token || !parse_int(token->value, command.ms) || command.ms < 0) {
            error = "sleep needs a whole number of milliseconds (0 or more)";
            return false;
        }
        return true;
    }
    case CommandKind::Done:
        if (!check_tokens(tokens, name, 0, {"play", "folder"}, error)) return false;
        text_option(tokens, "play", command.play);
        text_option(tokens, "folder", command.folder);
        return true;
    case CommandKind::Crash:
        // Set first because parse_exit_code leaves code alone when no argument is given, so plain
        // "crash" means code 1 while the default in Command is 0. "exit" passes required and fails
        // without a code.
        command.code = 1;
        return check_tokens(tokens, name, 1, {}, error) && parse_exit_code(tokens, name, false, command.code, error);
    case CommandKind::Exit:
        return check_tokens(tokens, name, 1, {}, error) && parse_exit_code(tokens, name, true, command.code, error);
    case CommandKind::Hang:
    case CommandKind::SpawnChild:
    case CommandKind::SpawnGrandchild:
    case CommandKind::Monitor:
        return check_tokens(tokens, name, 0, {}, error);
    case CommandKind::Print:
    case CommandKind::PrintErr:
    case CommandKind::PrintNoLf:
    case CommandKind::Error:
    case CommandKind::Raw:
    case CommandKind::RawNoLf:
        break; // these take the rest of the line and never get here
    }
    return true;
}

// takes_rest_of_line picks the path in parse_scenario_line: true stores the raw text, with quotes
// and backslashes left as they are, false goes through tokenize. It has to agree with
// parse_arguments, where the text kinds share one empty case; such a kind marked false would lose
// its text without an error.
struct CommandName {
    std::string_view name;
    CommandKind kind;
    bool takes_rest_of_line;
};

constexpr CommandName command_names[] = {
    {"start", CommandKind::Start, false},
    {"step", CommandKind::Step, false},
    {"progress", CommandKind::Progress, false},
    {"units", CommandKind::Units, false},
    {"print", CommandKind::Print, true},
    {"eprint", CommandKind::PrintErr, true},
    {"print-nolf", CommandKind::PrintNoLf, true},
    {"flood", CommandKind::Flood, false},
    {"flood-nolf", CommandKind::FloodNoLf, false},
    {"sleep", CommandKind::Sleep, false},
    {"done", CommandKind::Done, false},
    {"error", CommandKind::Error, true},
    {"raw", CommandKind::Raw, true},
    {"raw-nolf", CommandKind::RawNoLf, true},
    {"crash", CommandKind::Crash, false},
    {"exit", CommandKind::Exit, false},
    {"hang", CommandKind::Hang, false},
    {"spawn-child", CommandKind::SpawnChild, false},
    {"spawn-grandchild", CommandKind::SpawnGrandchild, false},
    {"monitor", CommandKind::Monitor, false},
};

} // namespace

bool parse_scenario_line(std::string_view line, int line_number, std::optional<Command>& command, std::string& error)
{
    // Cleared first, so true with an empty command tells the caller that the line was blank or a
    // comment, whatever command held before.
    command.reset();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // files saved with CR LF line ends
    std::size_t begin = 0;
    while (begin < line.size() && is_blank(line[begin])) ++begin;
    // A '#' starts a comment only as the first non-blank character. In "sleep 5 # wait" it is an
    // ordinary argument and fails as one too many.
    if (begin == line.size() || line[begin] == '#') return true;

    std::size_t end = begin;
    while (end < line.size() && !is_blank(line[end])) ++end;
    std::string_view word = line.substr(begin, end - begin);
    std::string_view args = line.substr(end);

    for (const CommandName& entry : command_names) {
        if (entry.name != word) continue;
        Command parsed;
        parsed.kind = entry.kind;
        parsed.line = line_number;
        if (entry.takes_rest_of_line) {
            std::string rest = rest_of_line(args);
            // "error" alone writes an error event without a reason.
            if (entry.kind != CommandKind::Error || !rest.empty()) parsed.text = std::move(rest);
        } else {
            std::vector<Token> tokens;
            if (!tokenize(args, tokens, error)) return false;
            if (!parse_arguments(entry.kind, entry.name, tokens, parsed, error)) return false;
        }
        // Assigned only after the arguments have passed, so a failed line leaves command empty.
        command = std::move(parsed);
        return true;
    }
    error = "unknown command '" + std::string(word) + "'";
    return false;
}

Scenario parse_scenario(std::string_view text)
{
    Scenario scenario;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3); // editors on Windows like to add one
    int line_number = 0;
    // A final line feed does not produce an extra empty line, since the text is then used up; a
    // last line without one is still parsed.
    while (!text.empty()) {
        std::size_t at = text.find('\n');
        std::string_view line = text.substr(0, at);
        text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
        ++line_number;
        std::optional<Command> command;
        std::string error;
        if (!parse_scenario_line(line, line_number, command, error)) {
            // Drops the commands of earlier lines, so a script with an error gives no partial list
            // to play.
            scenario.commands.clear();
            scenario.error = "line " + std::to_string(line_number) + ": " + error;
            return scenario;
        }
        if (command) scenario.commands.push_back(std::move(*command));
    }
    return scenario;
}

std::vector<ScenarioStep> default_steps()
{
    std::vector<ScenarioStep> steps;
    for (const DefaultStep& step : default_build_steps)
        steps.push_back({step.id, text_in(Language::English, step.label)}); // the script speaks English
    return steps;
}

std::string unit_name(int64_t index)
{
    // The longest result has 14 characters of prefix, 20 for the most negative number and 2 for
    // the ending, so 36 plus the terminator fit. Four digits is a minimum width: 12345 is not cut.
    char name[48];
    std::snprintf(name, sizeof name, "src/game/unit_%04lld.c", static_cast<long long>(index));
    return name;
}

namespace {

Command make(CommandKind kind)
{
    return Command{.kind = kind};
}

Command make_text(CommandKind kind, std::string text)
{
    Command command = make(kind);
    command.text = std::move(text);
    return command;
}

Command make_step(const std::string& id)
{
    Command command = make(CommandKind::Step);
    command.id = id;
    return command;
}

Command make_progress(const std::string& id, double fraction, std::string text)
{
    Command command = make(CommandKind::Progress);
    command.id = id;
    command.fraction = fraction;
    command.text = std::move(text);
    return command;
}

Command make_sleep(int64_t ms)
{
    Command command = make(CommandKind::Sleep);
    command.ms = ms;
    return command;
}

// A step that reports one status text per event, the fraction going evenly from 0 to 1.
void add_fraction_step(std::vector<Command>& out, const std::string& id, const std::vector<std::string>& texts,
                       int64_t pause_ms)
{
    out.push_back(make_step(id));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Divides by the number of gaps, not of texts: four texts give 0, 1/3, 2/3 and 1. A single
        // text gets 1.0 directly, because 0.0 / 0.0 is not a number.
        double fraction = texts.size() > 1 ? static_cast<double>(i) / static_cast<double>(texts.size() - 1) : 1.0;
        out.push_back(make_progress(id, fraction, texts[i]));
        out.push_back(make_text(CommandKind::Print, "[" + id + "] " + texts[i]));
        out.push_back(make_sleep(pause_ms));
    }
}

} // namespace

std::vector<Command> default_scenario(const DefaultRunInfo& info)
{
    std::vector<Command> out;
    const std::string sep(1, info.separator);
    out.push_back(make_text(CommandKind::Print, "Crown Forge Tactics - PC build"));
    out.push_back(make_text(CommandKind::Print, "Base game:  " + info.base_nsp));
    out.push_back(make_text(CommandKind::Print, "Update:     " + info.update_nsp));
    out.push_back(make_text(CommandKind::Print, "Keys:       " + info.keys));
    if (info.dlc_dir) out.push_back(make_text(CommandKind::Print, "DLC folder: " + *info.dlc_dir));
    // No steps are set, so the six default steps apply, and the ids used below have to stay in
    // line with them.
    out.push_back(make(CommandKind::Start));

    add_fraction_step(out, "check", {"Reading the base game package", "Reading update 1.5.0", "Checking prod.keys"},
                      400);
    add_fraction_step(out, "tools",
                      {"Looking for the tools cache", "Downloading the recompiler", "Downloading the C compiler",
                       "Unpacking the tools"},
                      450);
    out.push_back(make_text(CommandKind::PrintErr, "warning: no tools cache found, downloaded everything again"));
    add_fraction_step(out, "update",
                      {"Opening the update package", "Unpacking the code", "Unpacking the data", "Applying the update",
                       "Update 1.5.0 ready"},
                      300);
    std::vector<std::string> modules;
    for (int i = 1; i <= 8; ++i) modules.push_back("Translating module " + std::to_string(i) + " of 8");
    add_fraction_step(out, "translate", modules, 350);
    out.push_back(make_text(CommandKind::PrintErr, "warning: 3 functions use an unusual calling pattern, kept as is"));

    out.push_back(make_step("compile"));
    // per and every_ms keep their defaults of 5 names per event and 100 ms, so 600 units come to
    // 120 events and about 12 seconds before scaling.
    Command units = make(CommandKind::Units);
    units.id = "compile";
    units.total = info.compile_units;
    out.push_back(units);

    add_fraction_step(out, "finish", {"Copying the game data", "Writing cft.exe", "Game folder ready"}, 300);
    Command done = make(CommandKind::Done);
    // folder has to be set before play, which is built from it. The name is appended without a
    // separator, so working_folder must already end with one: "out/" gives "out/Jogar no
    // PC/cft.exe" when sep is "/".
    done.folder = info.working_folder + "Jogar no PC";
    done.play = *done.folder + sep + "cft.exe";
    out.push_back(make_text(CommandKind::Print, "Done: " + *done.play));
    out.push_back(done);
    return out;
}

// bytes must not be negative, which parse_arguments ensures for flood commands; a negative value
// would become a huge size in reserve and throw. The whole text is built in memory.
std::string flood_text(int64_t bytes)
{
    constexpr std::size_t line_length = 64;
    std::string text;
    text.reserve(static_cast<std::size_t>(bytes));
    // Adds whole lines until the count is reached, and the resize below then only ever shortens.
    // For 100 bytes two lines make 128, cut to one full line and 36 bytes without a line feed.
    for (int64_t line = 1; static_cast<int64_t>(text.size()) < bytes; ++line) {
        std::string next = "flood " + std::to_string(line) + " ";
        next.resize(line_length - 1, '.');
        next += '\n';
        text += next;
    }
    text.resize(static_cast<std::size_t>(bytes));
    return text;
}
