#pragma once
// Helpers shared by the progress tests: a per-test temporary folder, file writing, and readable model output.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "progress/events.hpp"

// A folder of its own for each test, removed again afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("cft-progress-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                           std::to_string(counter++);
        for (char& c : name) {
            if (c == '/' || c == '\\') c = '_'; // parameterised test names contain slashes
        }
        dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // The path as the UTF-8 text that EventReader::events_path holds.
    static std::string utf8(const std::filesystem::path& path)
    {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    static void write_file(const std::filesystem::path& path, const std::string& bytes, bool append = false)
    {
        std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << "could not write " << path;
    }

    std::filesystem::path dir;
};

inline void PrintTo(const ProgressModel& m, std::ostream* os)
{
    *os << "{steps=[";
    for (const BuildStep& s : m.steps) *os << "(" << s.id << "," << s.label << ")";
    *os << "] log=" << m.log_path << " play=" << m.play_path << " folder=" << m.game_folder << " error=" << m.error_text
        << " current=" << m.current_step << " state=" << static_cast<int>(m.state) << " started=" << m.started
        << " start=" << m.start_time << " last=" << m.last_event_time << " fraction=" << m.fraction
        << " text=" << m.status_text << " done=" << m.done_count << " total=" << m.total_count
        << " eta=" << m.eta_seconds << " files=[";
    for (const std::string& f : m.recent_files) *os << f << ",";
    *os << "]}";
}
