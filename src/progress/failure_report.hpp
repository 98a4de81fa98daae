#pragma once
// The short report that "Copy details" puts on the clipboard after a failed build, for the user to paste where they
// ask for help. It holds what the failure screen shows, where the log is, and which program and release ran; never
// anything of prod.keys.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "progress/events.hpp"

inline constexpr std::size_t report_output_lines = 30;

struct FailureReport {
    std::string reason;     // as the failure screen shows it
    std::string step_label; // the step it stopped in; empty when none had started
    std::string log_path;   // full path; empty when the output went to a terminal
    std::string release;    // the port's release tag; empty when unknown
    std::vector<std::string> last_output; // oldest first; only the last report_output_lines are used
};

// The report of the build that the model followed, stopped for reason (as its mode words it), with the step it
// stopped in; where the log is, the release and the kept output are the caller's to add.
FailureReport failure_report_of(const ProgressModel& model, std::string reason);

// Every run of 32 or more hexadecimal digits (the length of a key) replaced by "[hidden]": the output of a script that
// read prod.keys could hold a key value, and this text leaves the machine.
std::string hide_key_values(std::string_view text);

// The report as plain text, lines ending in "\n", with key values hidden.
std::string format_failure_report(const FailureReport& report);
