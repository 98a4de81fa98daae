// Following the build events file and applying its events to the progress model.
//
// In this file, in order: the keys an event may carry, each named once (event_key_names); reading one line into
// an EventLine without building its tree (read_event_line, read_field, read_files, all through the JSON reader's
// one container walk); applying a read line to the model (apply_start, apply_progress, apply_event_line); reading
// what was appended to the file (refresh, refresh_to_end).

#include "progress/events.hpp"

#include <SDL3/SDL_iostream.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <limits>
#include <string_view>

#include "platform/file_read.hpp"
#include "platform/utf8_path.hpp"
#include "progress/json.hpp"

namespace {

// How much of the file one read takes.
constexpr std::size_t refresh_slice_bytes = std::size_t{1} << 20;
constexpr std::string_view cut_mark = "...";

// The keys an event line may carry. Every other key is read past without being kept.
enum EventKey : int { Type, T, Id, Log, Steps, Fraction, Text, Done, Total, Eta, Files, Play, Folder, KeyCount };

// Their names, each once.
struct EventKeyName {
    std::string_view name;
    EventKey key;
};
constexpr EventKeyName event_key_names[] = {
    {"type", Type},   {"t", T},       {"id", Id},     {"log", Log},     {"steps", Steps},
    {"fraction", Fraction},           {"text", Text}, {"done", Done},   {"total", Total},
    {"eta", Eta},     {"files", Files}, {"play", Play}, {"folder", Folder},
};
static_assert(std::size(event_key_names) == KeyCount);

int event_key(std::string_view key)
{
    for (const EventKeyName& known : event_key_names)
        if (known.name == key) return known.key;
    return -1;
}

// A key the way the build script writes it, without escapes: its bytes and closing quote are compared in place,
// and the cursor goes past them. -1 when the key is written some other way (or is none of ours); the caller then
// decodes it.
int plain_event_key(const char*& cursor, const char* end)
{
    const std::size_t remaining = static_cast<std::size_t>(end - cursor);
    if (remaining < 3 || cursor[0] != '"') return -1;
    // The first byte of the name rules out most keys before any comparison of the rest.
    for (const EventKeyName& known : event_key_names) {
        const std::size_t size = known.name.size();
        if (cursor[1] != known.name[0] || remaining < size + 2 || cursor[size + 1] != '"' ||
            std::memcmp(cursor + 1, known.name.data(), size) != 0)
            continue;
        cursor += size + 2;
        return known.key;
    }
    return -1;
}

// The value of the first member with one of the keys; later members with the same key are ignored.
struct EventField {
    bool seen = false;
    JsonKind kind = JsonKind::Null; // only String and Number values are kept
    double number = 0.0;
    std::string_view text; // into the line, or into storage when the string held escapes
    std::string storage;
};

// One event line, read without building a tree of the whole line: the line's object is walked member by member
// with the same reader (values of other keys are read past, not built), and only the fields applied are kept.
// Reused from line to line so that its buffers are not allocated anew; texts are views into the line.
struct EventLine {
    EventField fields[KeyCount];
    // The last names of "files" in a ring: only the newest few can survive in recent_files. Views like texts.
    std::string_view files[recent_files_limit];
    std::string file_storage[recent_files_limit];
    std::size_t file_count = 0;
    JsonValue steps;
    JsonValue scalar; // numbers and literals; they never own memory, so resetting three fields makes it fresh

    const EventField* get(EventKey key, JsonKind kind) const
    {
        const EventField& f = fields[key];
        return f.seen && f.kind == kind ? &f : nullptr;
    }
    std::string_view text(EventKey key) const
    {
        const EventField* f = get(key, JsonKind::String);
        return f ? f->text : std::string_view();
    }
    double number_or(EventKey key, double fallback) const
    {
        const EventField* f = get(key, JsonKind::Number);
        return f ? f->number : fallback;
    }
};

// The "files" array, the cursor on its '['. The same grammar as any array; an entry that is no string stands for an
// empty name. The array sits inside the line's object (depth 1), its entries one level deeper.
static_assert(json_max_depth >= 2, "an event line nests at least two containers");
bool read_files(const char*& cursor, const char* end, EventLine& line)
{
    return walk_json_array(cursor, end, [&line](const char*& at, const char* stop) {
        skip_json_whitespace(at, stop);
        if (at == stop) return false;
        const std::size_t slot = line.file_count++ % recent_files_limit;
        line.files[slot] = std::string_view();
        if (*at == '"') return read_json_string(at, stop, line.file_storage[slot], line.files[slot]);
        return skip_json_value(at, stop, 2);
    });
}

// The value of a kept key, the cursor after the colon.
bool read_field(const char*& cursor, const char* end, EventKey key, EventLine& line)
{
    EventField& field = line.fields[key];
    field.seen = true;
    skip_json_whitespace(cursor, end);
    if (cursor == end) return false;
    switch (*cursor) {
    case '"':
        field.kind = JsonKind::String;
        return read_json_string(cursor, end, field.storage, field.text);
    case '[':
        field.kind = JsonKind::Array;
        if (key == Files) return read_files(cursor, end, line);
        if (key == Steps) {
            line.steps = JsonValue{};
            return parse_json_value(cursor, end, line.steps, 1);
        }
        return skip_json_value(cursor, end, 1);
    case '{':
        field.kind = JsonKind::Object;
        return skip_json_value(cursor, end, 1);
    default: {
        JsonValue& scalar = line.scalar;
        scalar.kind = JsonKind::Null;
        scalar.boolean = false;
        scalar.number = 0.0;
        if (!read_json_scalar(cursor, end, scalar)) return false;
        field.kind = scalar.kind;
        field.number = scalar.number;
        return true;
    }
    }
}

// False unless [begin, end) parses as an object, exactly as parse_json_value would take it.
bool read_event_line(const char* begin, const char* end, EventLine& line)
{
    for (EventField& field : line.fields) {
        field.seen = false;
        field.kind = JsonKind::Null;
    }
    line.file_count = 0;

    const char* cursor = begin;
    skip_json_whitespace(cursor, end);
    if (cursor == end || *cursor != '{') return false; // not JSON, or JSON but no object
    std::string key_storage;
    int k = -1;
    return walk_json_container(
        cursor, end,
        [&](const char*& at, const char* stop) {
            k = plain_event_key(at, stop);
            if (k >= 0) return true;
            std::string_view key;
            if (!read_json_string(at, stop, key_storage, key)) return false;
            k = event_key(key);
            return true;
        },
        [&](const char*& at, const char* stop) {
            if (k >= 0 && !line.fields[k].seen) return read_field(at, stop, static_cast<EventKey>(k), line);
            return skip_json_value(at, stop, 1);
        });
}

// Truncation toward zero, saturated to the 32-bit range, so that no value the line can hold is undefined.
int32_t to_count(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int32_t step_count(const ProgressModel& model)
{
    constexpr std::size_t most = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(model.steps.size() < most ? model.steps.size() : most);
}

// Makes the first step with this id current, unless it already is; an id that names no step changes nothing.
void enter_step(ProgressModel& model, std::string_view id)
{
    const int32_t count = step_count(model);
    for (int32_t i = 0; i < count; ++i) {
        if (model.steps[static_cast<std::size_t>(i)].id == id) {
            if (i != model.current_step) begin_step(model, i);
            return;
        }
    }
}

// The text of a String member of a step object; empty when absent or of another kind.
std::string step_text(JsonValue& step, const char* key)
{
    const JsonValue& value = step.member(key);
    return value.kind == JsonKind::String ? capped_event_text(value.text) : std::string();
}

void apply_start(ProgressModel& model, EventLine& line, double t)
{
    model = ProgressModel{};
    model.started = true;
    model.start_time = t;
    model.last_event_time = t;
    model.log_path = capped_event_text(line.text(Log));
    if (line.get(Steps, JsonKind::Array)) {
        model.steps.reserve(std::min(line.steps.items.size(), steps_limit));
        for (JsonValue& item : line.steps.items) {
            if (model.steps.size() == steps_limit) break;
            BuildStep step;
            if (item.kind == JsonKind::Object) {
                step.id = step_text(item, "id");
                step.label = step_text(item, "label");
            }
            model.steps.push_back(std::move(step));
        }
    }
}

void apply_progress(ProgressModel& model, EventLine& line)
{
    enter_step(model, line.text(Id));

    const double fraction = line.number_or(Fraction, -1.0);
    model.step.fraction = std::isnan(fraction) ? -1.0 : fraction < -1.0 ? -1.0 : fraction > 1.0 ? 1.0 : fraction;
    model.step.status_text = capped_event_text(line.text(Text));
    if (const EventField* done = line.get(Done, JsonKind::Number)) model.step.done_count = to_count(done->number);
    if (const EventField* total = line.get(Total, JsonKind::Number)) model.step.total_count = to_count(total->number);
    model.step.eta_seconds = line.number_or(Eta, -1.0);

    if (line.get(Files, JsonKind::Array)) {
        // Each name goes to the front and the queue keeps the newest few: the ring holds the last names, oldest first.
        const std::size_t kept = line.file_count < recent_files_limit ? line.file_count : recent_files_limit;
        for (std::size_t i = line.file_count - kept; i < line.file_count; ++i) {
            model.step.recent_files.emplace_front(capped_event_text(line.files[i % recent_files_limit]));
            if (model.step.recent_files.size() > recent_files_limit) model.step.recent_files.pop_back();
        }
    }
}

} // namespace

void begin_step(ProgressModel& model, int32_t index)
{
    model.current_step = index;
    model.step = StepProgress{};
}

void apply_event_line(ProgressModel& model, const char* begin, const char* end)
{
    // Every line may begin with a byte-order mark, not only the first: writers that add one per append exist.
    if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;

    thread_local EventLine line;
    if (!read_event_line(begin, end, line)) return;

    const std::string_view type = line.text(Type);
    const double t = line.number_or(T, model.last_event_time);
    // An older "t" never lowers the clock; a NaN never wins, and a NaN clock takes any later time.
    if (t > model.last_event_time || std::isnan(model.last_event_time)) model.last_event_time = t;

    if (type == "start") {
        apply_start(model, line, t);
    } else if (type == "step") {
        enter_step(model, line.text(Id));
    } else if (type == "progress") {
        apply_progress(model, line);
    } else if (type == "done") {
        model.state = BuildState::Done;
        model.play_path = capped_event_text(line.text(Play));
        model.game_folder = capped_event_text(line.text(Folder));
        model.current_step = step_count(model);
    } else if (type == "error") {
        model.state = BuildState::Failed;
        model.error_text = capped_event_text(line.text(Text));
    }
}

std::string capped_event_text(std::string_view text)
{
    if (text.size() <= event_text_limit) return std::string(text);
    std::size_t cut = event_text_limit - cut_mark.size();
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut; // not inside a character
    std::string capped(text.substr(0, cut));
    capped += cut_mark;
    return capped;
}

void rewind(EventReader& reader)
{
    reader.read_offset = 0;
    reader.pending_bytes.clear();
    reader.dropping_line = false;
}

bool refresh(EventReader& reader, ProgressModel& model)
{
    // Only a regular file is read, judged by the open handle: a FIFO would block the window. Devices, sockets and
    // folders are never an events file. The look first spares a FIFO that a build writes to an open of ours, whose
    // close would make the build die of SIGPIPE; it decides nothing.
    if (!is_regular_file_at(reader.events_path)) return false; // nothing yet
    ReadOpen opened;
    SDL_IOStream* io = open_read_stream(reader.events_path, opened);
    if (!io) return false;

    const Sint64 size = SDL_GetIOSize(io); // negative when it cannot be determined
    if (size < reader.read_offset) {
        // Emptied, shortened or replaced: whatever was learned belongs to another run. Read it anew now.
        rewind(reader);
        model = ProgressModel{};
    }
    if (size <= reader.read_offset || SDL_SeekIO(io, reader.read_offset, SDL_IO_SEEK_SET) != reader.read_offset) {
        SDL_CloseIO(io);
        return false;
    }

    // The unfinished line and what was appended after it, a slice at a time: a catch-up applies megabytes in one
    // call, but memory stays bounded by the slice and the longest line, however large the file has grown. One call
    // reads at most the budget, so a huge catch-up spreads over frames.
    std::size_t wanted = static_cast<std::size_t>(size - reader.read_offset);
    if (wanted > refresh_budget) wanted = refresh_budget;
    std::string& pending = reader.pending_bytes;
    while (wanted > 0) {
        const std::size_t kept = pending.size();
        const std::size_t slice = wanted < refresh_slice_bytes ? wanted : refresh_slice_bytes;
        pending.resize(kept + slice);
        const std::size_t got = SDL_ReadIO(io, pending.data() + kept, slice);
        pending.resize(kept + got);
        reader.read_offset += static_cast<int64_t>(got);
        wanted -= got;

        // The kept bytes hold no line feed (they are what followed the last one), so the search starts after them.
        const char* const stop = pending.data() + pending.size();
        const char* line = pending.data();
        const char* scan = line + kept;
        while (const void* found = std::memchr(scan, '\n', static_cast<std::size_t>(stop - scan))) {
            const char* line_feed = static_cast<const char*>(found);
            if (reader.dropping_line)
                reader.dropping_line = false; // the end of an overlong line: nothing of it is applied
            else
                apply_event_line(model, line, line_feed);
            line = scan = line_feed + 1;
        }
        pending.erase(0, static_cast<std::size_t>(line - pending.data()));
        if (reader.dropping_line || pending.size() > event_line_limit) {
            // No event is this long: drop it up to its line feed instead of holding it.
            reader.dropping_line = true;
            std::string().swap(pending); // give the memory back, not only the contents
        }
        if (got < slice) break; // a short read: the rest is taken next time
    }
    SDL_CloseIO(io);
    return reader.read_offset < size;
}

void refresh_to_end(EventReader& reader, ProgressModel& model)
{
    // Each round reads a full budget or ends the loop, so a file that keeps growing cannot hold the caller for long:
    // the rounds are counted against the size at the start.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path_from_utf8(reader.events_path), error);
    const std::uintmax_t rounds = error ? 1 : size / refresh_budget + 2;
    for (std::uintmax_t round = 0; round < rounds && refresh(reader, model); ++round) {
    }
}

const BuildStep* current_step_of(const ProgressModel& model)
{
    if (model.current_step < 0 || model.current_step >= step_count(model)) return nullptr;
    return &model.steps[static_cast<std::size_t>(model.current_step)];
}
