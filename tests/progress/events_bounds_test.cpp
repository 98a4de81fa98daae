// What a hostile or broken events file can make the reader do: overlong lines, huge catch-ups, absurd step counts
// and texts are all bounded; anything but a regular file is never opened.
#include <gtest/gtest.h>

#include <string>

#include "progress/events.hpp"
#include "process_helpers.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#endif

namespace {

// Announces the single step "a", which the progress lines below refer to by its id.
const std::string start_line = R"({"type":"start","t":10,"steps":[{"id":"a","label":"A"}]})"
                               "\n";

// Reader and model live through a whole test, so each refresh goes on from the offset, the pending
// bytes and the dropping state that the one before it left.
class BoundsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base goes first because the path is built from its folder.
        TempDirTest::SetUp();
        path = dir / "events.jsonl";
        reader.events_path = utf8(path);
    }
    std::filesystem::path path;
    EventReader reader;
    ProgressModel model;
};

TEST_F(BoundsTest, AnOverlongLineIsDroppedUpToItsLineFeed)
{
    // Four MiB over the limit and without a line feed, so the reader has to give the line up
    // before having seen its end.
    const std::size_t long_line = event_line_limit + (std::size_t{4} << 20);
    write_file(path, std::string(long_line, 'x'));
    refresh(reader, model);
    EXPECT_TRUE(reader.dropping_line);
    // Capacity is checked rather than size, since a cleared string may keep its memory.
    EXPECT_LE(reader.pending_bytes.capacity(), event_line_limit) << "the line is not held";
    // Appended, so the reader's offset stays valid. The 100 bytes still belong to the dropped
    // line; their line feed ends the dropping, and the start event behind it must be read in the
    // same refresh.
    write_file(path, std::string(100, 'y') + "\n" + start_line, true);
    refresh(reader, model);
    EXPECT_FALSE(reader.dropping_line);
    EXPECT_TRUE(model.started) << "the line after it is read";
    EXPECT_EQ(model.steps.size(), 1u);
    EXPECT_EQ(reader.pending_bytes, "");

    // A long line below the limit is still an event.
    std::string padded =
        R"({"type":"start","t":11,"steps":[{"id":"b","label":")" + std::string(1 << 20, 'p') + "\"}]}\n";
    write_file(path, padded, true);
    refresh(reader, model);
    // The start time moves from 10 to 11 only if the line of over one MiB was applied.
    EXPECT_EQ(model.start_time, 11.0);
}

TEST_F(BoundsTest, OneRefreshReadsAtMostItsBudget)
{
    std::string lines;
    const std::string progress = R"({"type":"progress","id":"a","fraction":0.5,"text":"working"})"
                                 "\n";
    lines += start_line;
    while (lines.size() < 2 * refresh_budget + 1000) lines += progress;
    // More than two budgets of input, so at least three refreshes are needed to reach the end.
    write_file(path, lines);
    refresh(reader, model);
    EXPECT_LE(static_cast<std::size_t>(reader.read_offset), refresh_budget);
    EXPECT_TRUE(model.started);
    // With the first call this makes four reads for a little over two budgets, which leaves room
    // for reads that stop short of the full budget.
    for (int i = 0; i < 3; ++i) refresh(reader, model);
    EXPECT_EQ(static_cast<std::size_t>(reader.read_offset), lines.size()) << "the rest comes in later calls";
    EXPECT_EQ(model.step.fraction, 0.5);
}

TEST(EventBounds, StepsBeyondTheLimitAreIgnored)
{
    std::string line = R"({"type":"start","t":1,"steps":[)";
    for (int i = 0; i < 1000; ++i) {
        if (i > 0) line += ',';
        line += R"({"id":"s)";
        line += std::to_string(i);
        line += R"(","label":"L"})";
    }
    line += "]}";
    ProgressModel model;
    apply_event_line(model, line.data(), line.data() + line.size());
    EXPECT_EQ(model.steps.size(), steps_limit);
    // The start line did announce s700, but it lies beyond the steps that were kept, so its id
    // finds nothing and the current step stays at -1.
    const std::string beyond = R"({"type":"step","id":"s700"})";
    apply_event_line(model, beyond.data(), beyond.data() + beyond.size());
    EXPECT_EQ(model.current_step, -1) << "like an unknown id";
    // The steps kept are the first ones in their order: s255 is still found, at index 255.
    const std::string last = R"({"type":"step","id":"s255"})";
    apply_event_line(model, last.data(), last.data() + last.size());
    EXPECT_EQ(model.current_step, 255);
}

TEST(EventBounds, EveryTextIsCappedOnACharacterBoundary)
{
    const std::string huge(std::size_t{1} << 20, 'a');
    std::string cjk;
    while (cjk.size() < 10000) cjk += "\xE6\x97\xA5"; // 3-byte characters
    // Between them the three events fill the six texts checked below, with one-byte and three-byte
    // characters. The start event comes first because the progress event names its step.
    const std::string lines[] = {
        R"({"type":"start","t":1,"log":")" + huge + R"(","steps":[{"id":"a","label":")" + cjk + R"("}]})",
        R"({"type":"progress","id":"a","text":")" + huge + R"(","files":[")" + huge + R"("]})",
        R"({"type":"done","play":")" + huge + R"(","folder":")" + cjk + R"("})",
    };
    ProgressModel model;
    for (const std::string& line : lines) apply_event_line(model, line.data(), line.data() + line.size());
    ASSERT_EQ(model.steps.size(), 1u);
    ASSERT_EQ(model.step.recent_files.size(), 1u);
    for (const std::string* text : {&model.log_path, &model.steps[0].label, &model.step.status_text,
                                    &model.step.recent_files[0], &model.play_path, &model.game_folder}) {
        // A bound, not an exact size: stepping back to a character boundary can leave a cut text a
        // byte or two short of the limit.
        EXPECT_LE(text->size(), event_text_limit);
        EXPECT_EQ(text->substr(text->size() - 3), "...");
    }
    // The cut never leaves half a character: what precedes "..." is whole 3-byte characters.
    EXPECT_EQ((model.steps[0].label.size() - 3) % 3, 0u);
    const std::string error = R"({"type":"error","text":")" + huge + R"("})";
    apply_event_line(model, error.data(), error.data() + error.size());
    // One-byte characters can be cut anywhere, so here the text with its dots fills the limit
    // exactly.
    EXPECT_EQ(model.error_text.size(), event_text_limit);
    EXPECT_EQ(capped_event_text("short"), "short");
    // A text of exactly the limit is left alone; dots appear only when something was cut.
    EXPECT_EQ(capped_event_text(std::string(event_text_limit, 'z')), std::string(event_text_limit, 'z'));
}

#ifndef _WIN32
using fixtures::passes_within;

TEST_F(BoundsTest, AFifoOrADeviceIsNeverOpened)
{
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that tried it
    // would hang here. That is why the refresh runs under a time limit.
    ASSERT_EQ(mkfifo(utf8(path).c_str(), 0600), 0);
    EXPECT_TRUE(passes_within(
        [&] {
            refresh(reader, model);
            return reader.read_offset == 0 && !model.started;
        },
        10))
        << "refresh blocked on the FIFO";

    // A build writing into the FIFO is never disturbed: it waits for a reader that never comes, instead of being
    // let in and then killed by SIGPIPE when the reader closes again.
    const pid_t writer = fork();
    if (writer == 0) {
        // Blocks until something opens the FIFO for reading, which is how the child detects a
        // reader.
        const int fd = open(utf8(path).c_str(), O_WRONLY);
        for (int i = 0; fd >= 0 && i < 200; ++i) {
            (void)!write(fd, "{}\n", 3);
            usleep(5000);
        }
        // Leaves without running the exit handlers and destructors copied from the test process.
        _exit(0);
    }
    EXPECT_TRUE(passes_within(
        [&] {
            // Five refreshes spread over a quarter of a second, so that a brief opening in any of
            // them would release the writer.
            for (int i = 0; i < 5; ++i) {
                refresh(reader, model);
                usleep(50000);
            }
            return true;
        },
        10));
    int status = 0;
    // With WNOHANG a result of 0 means that the child is still running; its process id would mean
    // that it has ended.
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer was let in and ended";
    kill(writer, SIGKILL);
    // Waits without WNOHANG this time, so the killed child is reaped and leaves no zombie behind.
    waitpid(writer, &status, 0);

    // This device never ends and never gives a line feed, so an offset still at 0 shows that
    // nothing was taken from it.
    EventReader device{"/dev/zero"};
    EXPECT_TRUE(passes_within(
        [&] {
            refresh(device, model);
            return device.read_offset == 0;
        },
        10));
}
#endif

} // namespace
