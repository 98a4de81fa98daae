#pragma once
// Helpers shared by the progress tests: a per-test temporary folder, file writing, and readable model output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "progress/events.hpp"
#include "test_files.hpp"

// A folder of its own for each test, removed again afterwards.
class TempDirTest : public ::testing::Test {
protected:
    // The path as the UTF-8 text that EventReader::events_path holds.
    static std::string utf8(const std::filesystem::path& path) { return fixtures::utf8(path); }

    static void write_file(const std::filesystem::path& path, const std::string& bytes, bool append = false)
    {
        std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << "could not write " << path;
    }

    fixtures::TempFolder temp;
    std::filesystem::path dir = temp.path;
};

inline void PrintTo(const ProgressModel& m, std::ostream* os)
{
    *os << "{steps=[";
    for (const BuildStep& s : m.steps) *os << "(" << s.id << "," << s.label << ")";
    *os << "] log=" << m.log_path << " play=" << m.play_path << " folder=" << m.game_folder << " error=" << m.error_text
        << " current=" << m.current_step << " state=" << static_cast<int>(m.state) << " started=" << m.started
        << " start=" << m.start_time << " last=" << m.last_event_time << " fraction=" << m.step.fraction
        << " text=" << m.step.status_text << " done=" << m.step.done_count << " total=" << m.step.total_count
        << " eta=" << m.step.eta_seconds << " files=[";
    for (const std::string& f : m.step.recent_files) *os << f << ",";
    *os << "]}";
}
