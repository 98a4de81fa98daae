/*
 * Checks process_is_running with this process, with a child that has ended, and with ids that name
 * no single process. The child is this same test program, started again from the path main stores
 * before the tests run.
 */
#include "platform/process.hpp"

#include "platform/child_process.hpp"

#include <gtest/gtest.h>

#include <string>

#include "wait_until.hpp"

namespace {

// A child that has ended and been waited for leaves no process behind under its id.
int32_t pid_of_finished_child(const std::string& self)
{
    ChildLaunch launch;
    launch.program = self;
    // Listing makes the child print test names and exit without running a test, so it starts no
    // children of its own.
    launch.args = {"--gtest_list_tests", "--gtest_filter=None"};
    launch.output = ChildStream::Discard;
    const ChildStart started = start_child(launch);
    if (started.process == nullptr) return 0;
    const auto pid = static_cast<int32_t>(child_pid(started.process));
    const bool ended = fixtures::wait_until([&] { return child_exit_code(started.process).has_value(); },
                                            fixtures::wait_limit, "the child to end");
    EXPECT_TRUE(ended);
    // A child still alive at the limit is killed before its handle is released, and 0 is returned
    // so the caller's assertion fails.
    if (!ended) kill_child_tree(started.process);
    release_child(started.process);
    return ended ? pid : 0;
}

std::string self_path;

TEST(ProcessIsRunning, TellsLiveFromGone)
{
    EXPECT_TRUE(process_is_running(current_process_id()));
    const int32_t gone = pid_of_finished_child(self_path);
    ASSERT_GT(gone, 0) << "no child that started and ended";
    EXPECT_FALSE(process_is_running(gone));
    // To POSIX kill, 0 means the caller's process group and -1 every process it may signal, so
    // neither may be passed on as an id.
    EXPECT_FALSE(process_is_running(0));
    EXPECT_FALSE(process_is_running(-1));
    EXPECT_FALSE(process_is_running(INT32_MAX));
}

} // namespace

int main(int argc, char** argv)
{
    self_path = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
