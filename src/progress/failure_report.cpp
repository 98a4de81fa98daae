/*
 * Turns a stopped build's model into clipboard text in two stages, with the caller filling in the
 * remaining fields between them. Formatting puts a phrase in place of an empty release, step or
 * log path. Masking comes last, on the assembled text.
 */
#include "progress/failure_report.hpp"

#include <utility>

#include "platform/program_info.hpp"
#include "text/hex_digits.hpp"

namespace {

constexpr std::size_t key_digits = 32;
constexpr std::string_view hidden = "[hidden]";

} // namespace

FailureReport failure_report_of(const ProgressModel& model, std::string reason)
{
    FailureReport report;
    report.reason = std::move(reason);
    if (const BuildStep* step = current_step_of(model)) report.step_label = step->label;
    return report;
}

std::string hide_key_values(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = 0;
        while (i + run < text.size() && is_hex_digit(text[i + run])) ++run;
        // The whole run is measured before deciding, so 31 digits are copied unchanged while 40
        // become one marker.
        if (run >= key_digits) {
            shown += hidden;
        } else if (run > 0) {
            shown.append(text.substr(i, run));
        } else {
            shown += text[i];
            // Counts the byte just copied; with run still 0, i would never advance.
            run = 1;
        }
        i += run;
    }
    return shown;
}

std::string format_failure_report(const FailureReport& report)
{
    std::string text = "CFT Recomp Setup " + std::string(program_version()) + ", release " +
                       (report.release.empty() ? std::string("unknown") : report.release) + "\n";
    text += "The build stopped: " + report.reason + "\n";
    text += "Step: " + (report.step_label.empty() ? std::string("before the first step") : report.step_label) + "\n";
    text += "Build log: " + (report.log_path.empty() ? std::string("its terminal window") : report.log_path) + "\n";
    if (!report.last_output.empty()) {
        text += "\nLast lines of the build's output:\n";
        // Comparing first avoids unsigned wraparound: 45 lines start at index 15, 12 lines at 0.
        const std::size_t first =
            report.last_output.size() > report_output_lines ? report.last_output.size() - report_output_lines : 0;
        for (std::size_t i = first; i < report.last_output.size(); ++i) text += report.last_output[i] + "\n";
    }
    // Covers the reason, label and path as well as the output lines.
    return hide_key_values(text);
}
