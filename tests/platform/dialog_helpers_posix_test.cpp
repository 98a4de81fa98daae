// A dialog helper that ignores a polite end is ended with the window; our other children are not.
#include "platform/dialog_helpers.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/child_process.hpp"
#include "platform/environment.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;

namespace {

// A stand-in of the given name on a PATH of its own: it ignores SIGTERM and runs until it is killed.
std::string stand_in(const fs::path& folder, const std::string& name)
{
    const fs::path program = folder / name;
    std::ofstream(program) << "#!/bin/sh\ntrap '' TERM\n: > \"$0.ready\"\nwhile sleep 0.1; do :; done\n";
    chmod(program.c_str(), 0755);
    return program.string();
}

TEST(DialogHelpers, ZenityChildrenEndWithTheWindowAndNothingElseDoes)
{
    fixtures::TempFolder folder;
    const struct {
        const char* name;
        bool ends;
    } children[] = {{"zenity", true}, {"kdialog", true}, {"cft-other-child", false}};
    std::vector<ChildStart> started;
    for (const auto& child : children) {
        ChildLaunch launch;
        stand_in(folder.path, child.name);
        launch.program = child.name; // looked up on PATH, as SDL looks zenity up
        launch.environment = {{"PATH", folder.path.string() + ":/usr/bin:/bin"}};
        started.push_back(start_child(launch));
        ASSERT_NE(started.back().process, nullptr) << child.name << " " << started.back().error_code;
    }
    for (std::size_t i = 0; i < started.size(); ++i) {
        const fs::path ready = folder.path / (std::string(children[i].name) + ".ready");
        ASSERT_TRUE(fixtures::wait_until([&] { return fs::exists(ready); }, fixtures::wait_limit, ready.string()));
        kill(static_cast<pid_t>(child_pid(started[i].process)), SIGTERM);
        EXPECT_EQ(wait_child(started[i].process, 200), std::nullopt) << children[i].name << " ignores SIGTERM";
    }

    end_dialog_helpers();
    for (std::size_t i = 0; i < started.size(); ++i) {
        if (children[i].ends)
            EXPECT_EQ(wait_child(started[i].process, fixtures::wait_limit_ms), std::optional<int>(128 + SIGKILL))
                << children[i].name;
        else
            EXPECT_EQ(wait_child(started[i].process, 0), std::nullopt) << children[i].name << " is no dialog";
    }
    for (const ChildStart& start : started) {
        kill(static_cast<pid_t>(child_pid(start.process)), SIGKILL);
        wait_child(start.process, fixtures::wait_limit_ms);
        release_child(start.process);
    }
}

} // namespace
