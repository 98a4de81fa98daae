#pragma once
// The build events file (one JSON object per line, appended by the build script) and the progress model that both
// modes draw. refresh applies whatever complete lines were appended since the last call.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct BuildStep {
    std::string id;
    std::string label;

    bool operator==(const BuildStep&) const = default;
};

enum class BuildState : int32_t { Running = 0, Done = 1, Failed = 2, Vanished = 3 };

inline constexpr std::size_t recent_files_limit = 6;

// Bounds on what a hostile or broken events file can make the model hold or a refresh do. The build script sends six
// steps and short texts; nothing it writes comes near them.
inline constexpr std::size_t steps_limit = 256;                   // steps beyond it are ignored like unknown ids
inline constexpr std::size_t event_text_limit = 4096;             // bytes of any text taken from an event
inline constexpr std::size_t event_line_limit = std::size_t{16} << 20; // a longer line is dropped up to its line feed
inline constexpr std::size_t refresh_budget = std::size_t{32} << 20;   // bytes one refresh reads at most

// What the build told of its current step.
struct StepProgress {
    double fraction = -1.0; // 0..1; negative: not known, the bar sweeps
    std::string status_text;
    int32_t done_count = 0;
    int32_t total_count = 0;
    double eta_seconds = -1.0; // negative: not known
    std::deque<std::string> recent_files; // newest first

    bool operator==(const StepProgress&) const = default;
};

struct ProgressModel {
    std::vector<BuildStep> steps;
    std::string log_path;
    std::string play_path;
    std::string game_folder;
    std::string error_text;
    int32_t current_step = -1;
    BuildState state = BuildState::Running;
    bool started = false;
    double start_time = 0.0;
    double last_event_time = 0.0;
    StepProgress step; // of the current step; begin_step starts it afresh

    bool operator==(const ProgressModel&) const = default;
};

struct EventReader {
    std::string events_path;
    int64_t read_offset = 0;
    std::string pending_bytes;
    bool dropping_line = false; // inside a line longer than event_line_limit: skip to its line feed
};

// Text from an event, cut at event_text_limit bytes on a UTF-8 character boundary with "..." where cut.
std::string capped_event_text(std::string_view text);

// Makes the step at index current and clears the per-step fields.
void begin_step(ProgressModel& model, int32_t index);

// Applies one line of the events file (without its line feed) to the model; lines that are no event are ignored.
void apply_event_line(ProgressModel& model, const char* begin, const char* end);

// Forgets everything read: the next refresh reads the file from its start.
void rewind(EventReader& reader);

// Reads what was appended to reader.events_path since the last call (at most refresh_budget bytes) and applies every
// complete line. True when the file holds more than one call could read.
bool refresh(EventReader& reader, ProgressModel& model);

// Refreshes until everything the file held when called is read, whatever the budget: for judging a build whose writer
// has ended, whose last events must not wait for later calls.
void refresh_to_end(EventReader& reader, ProgressModel& model);

// The current step, or nullptr before the first step and after the last.
const BuildStep* current_step_of(const ProgressModel& model);
