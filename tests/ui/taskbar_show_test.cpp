// What the taskbar button shows for each state of a build, in the monitor's model and on setup's screens.
#include "ui/taskbar_show.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TaskbarShow, FollowsTheBuildState)
{
    const struct {
        BuildState state;
        double fraction;
        TaskbarMark mark;
    } cases[] = {
        {BuildState::Running, -1.0, TaskbarMark::Indeterminate},
        {BuildState::Running, 0.0, TaskbarMark::Normal},
        {BuildState::Running, 0.6, TaskbarMark::Normal},
        {BuildState::Failed, 0.6, TaskbarMark::Error},
        {BuildState::Vanished, -1.0, TaskbarMark::Error},
        {BuildState::Done, 1.0, TaskbarMark::NoProgress},
    };
    for (const auto& c : cases) {
        ProgressModel model;
        model.state = c.state;
        model.step.fraction = c.fraction;
        const TaskbarShow show = taskbar_show_of(model);
        EXPECT_EQ(show.mark, c.mark) << static_cast<int>(c.state) << " " << c.fraction;
        if (c.mark != TaskbarMark::NoProgress) {
            EXPECT_EQ(show.fraction, c.fraction);
        }
    }
}

} // namespace
