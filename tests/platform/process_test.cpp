#include "platform/process.hpp"

#include <SDL3/SDL_process.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// A child that has ended and been waited for leaves no process behind under its id.
int32_t pid_of_finished_child(const char* self)
{
    const char* args[] = {self, "--gtest_list_tests", "--gtest_filter=None", nullptr};
    SDL_Process* child = SDL_CreateProcess(args, false);
    if (child == nullptr) return 0;
    const auto pid =
        static_cast<int32_t>(SDL_GetNumberProperty(SDL_GetProcessProperties(child), SDL_PROP_PROCESS_PID_NUMBER, 0));
    int exit_code = -1;
    SDL_WaitProcess(child, true, &exit_code);
    SDL_DestroyProcess(child);
    return pid;
}

std::string self_path;

TEST(ProcessIsRunning, TellsLiveFromGone)
{
    EXPECT_TRUE(process_is_running(current_process_id()));
    const int32_t gone = pid_of_finished_child(self_path.c_str());
    ASSERT_GT(gone, 0) << "could not start a child: " << SDL_GetError();
    EXPECT_FALSE(process_is_running(gone));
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
