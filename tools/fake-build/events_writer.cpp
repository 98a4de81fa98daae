/*
 * Turns a Command into one line of JSON, supplies the clock time that stamps it, and appends bytes
 * to a file. event_line builds the text by hand: type and t come first, then the fields of that
 * kind, with keys and strings passing through json_string and fractional fields through
 * json_number. An optional field without a value is left out, not written as null. Nothing is kept
 * between calls, and append_to_file opens and closes the file each time, so the file is not held
 * between events.
 */
#include "events_writer.hpp"

#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_time.h>
#include <SDL3/SDL_timer.h>

#include <charconv>
#include <cmath>
#include <cstdio>

std::string json_string(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the
        // below-0x20 test, so the range test and the shifts use the unsigned value.
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string json_number(double value)
{
    // JSON has no notation for infinity or NaN, so the value becomes a bare null and the line
    // still parses.
    if (!std::isfinite(value)) return "null";
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return "null";
    return std::string(text, end);
}

namespace {

// Writes the comma before the key, so something must already stand in the object; event_line
// ensures that by writing type and t first.
void add_key(std::string& line, std::string_view key)
{
    line += ',';
    line += json_string(key);
    line += ':';
}

void add_string(std::string& line, std::string_view key, const std::optional<std::string>& value)
{
    if (!value) return;
    add_key(line, key);
    line += json_string(*value);
}

} // namespace

std::string event_line(const Command& command, double t)
{
    const char* type = nullptr;
    switch (command.kind) {
    case CommandKind::Start:
        type = "start";
        break;
    case CommandKind::Step:
        type = "step";
        break;
    case CommandKind::Progress:
        type = "progress";
        break;
    case CommandKind::Done:
        type = "done";
        break;
    case CommandKind::Error:
        type = "error";
        break;
    // Kinds that are not events leave here with an empty string, so type is never null below.
    default:
        return {};
    }
    // Milliseconds are as fine as the readers care about, and keep the lines short.
    char time_text[64];
    std::snprintf(time_text, sizeof time_text, "%.3f", t);
    std::string line = "{\"type\":\"";
    line += type;
    line += "\",\"t\":";
    line += time_text;

    switch (command.kind) {
    case CommandKind::Start:
        add_string(line, "log", command.log);
        add_key(line, "steps");
        line += '[';
        {
            // A command without a list gets the default steps, while a list that is present but
            // empty is written as [].
            const std::vector<ScenarioStep> steps = command.steps ? *command.steps : default_steps();
            for (std::size_t i = 0; i < steps.size(); ++i) {
                if (i > 0) line += ',';
                line += "{\"id\":" + json_string(steps[i].id) + ",\"label\":" + json_string(steps[i].label) + "}";
            }
        }
        line += ']';
        break;
    case CommandKind::Step:
        add_string(line, "id", command.id);
        break;
    case CommandKind::Progress:
        add_string(line, "id", command.id);
        if (command.fraction) {
            add_key(line, "fraction");
            line += json_number(*command.fraction);
        }
        add_string(line, "text", command.text);
        if (command.done) {
            add_key(line, "done");
            line += std::to_string(*command.done);
        }
        if (command.total) {
            add_key(line, "total");
            line += std::to_string(*command.total);
        }
        if (command.eta) {
            add_key(line, "eta");
            line += json_number(*command.eta);
        }
        if (command.files) {
            add_key(line, "files");
            line += '[';
            for (std::size_t i = 0; i < command.files->size(); ++i) {
                if (i > 0) line += ',';
                line += json_string((*command.files)[i]);
            }
            line += ']';
        }
        break;
    case CommandKind::Done:
        add_string(line, "play", command.play);
        add_string(line, "folder", command.folder);
        break;
    case CommandKind::Error:
        add_string(line, "text", command.text);
        break;
    default:
        break;
    }
    line += '}';
    return line;
}

double wall_clock_seconds()
{
    SDL_Time now = 0;
    // SDL counts nanoseconds since the epoch, hence the division by 1e9; a clock that cannot be
    // read gives 0.
    if (!SDL_GetCurrentTime(&now)) return 0.0;
    return static_cast<double>(now) / 1e9;
}

bool append_to_file(const std::string& path, std::string_view bytes, int retry_ms, std::string& error)
{
    // A negative retry_ms counts as 0. The loop opens before it looks at the time, so even then
    // there is one attempt.
    const Uint64 give_up = SDL_GetTicks() + static_cast<Uint64>(retry_ms < 0 ? 0 : retry_ms);
    SDL_IOStream* file = nullptr;
    for (;;) {
        file = SDL_IOFromFile(path.c_str(), "ab");
        if (file || SDL_GetTicks() >= give_up) break;
        SDL_Delay(5);
    }
    if (!file) {
        error = "cannot open " + path + " for appending: " + SDL_GetError();
        return false;
    }
    std::size_t written = SDL_WriteIO(file, bytes.data(), bytes.size());
    // Close even after a short write, and check the result too, since buffered bytes may reach the
    // file only at the close.
    bool closed = SDL_CloseIO(file);
    if (written != bytes.size() || !closed) {
        error = "cannot append to " + path + ": " + SDL_GetError();
        return false;
    }
    return true;
}
