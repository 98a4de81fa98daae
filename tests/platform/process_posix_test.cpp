// The process check on POSIX: an ended but uncollected process (a zombie) is gone; one of another user is running.
#include "platform/process.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "wait_until.hpp"

namespace {

constexpr uid_t nobody = 65534;

TEST(ProcessIsRunningPosix, AZombieHasEnded)
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    EXPECT_FALSE(process_is_zombie(static_cast<int32_t>(getpid())));
    ASSERT_TRUE(fixtures::wait_until([&] { return process_is_zombie(child); }, fixtures::wait_limit,
                                     "the ended child to become a zombie"));
    EXPECT_FALSE(process_is_running(static_cast<int32_t>(child)));
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(process_is_zombie(child)) << "collected: gone";
}

TEST(ProcessIsRunningPosix, AProcessOfAnotherUserCountsAsRunning)
{
    // As an unprivileged user, this process (root's, or at least not nobody's) cannot be signalled: access denied.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
        if (getuid() == 0) _exit(2);
        _exit(process_is_running(static_cast<int32_t>(parent)) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "access denied must count as running";
}

} // namespace
