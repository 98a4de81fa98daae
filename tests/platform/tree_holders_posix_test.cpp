// The processes that keep a tree's lock held are named by program and pid, and ended only while they are the ones
// found.
#include "platform/tree_holders.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/tree_lock.hpp"
#include "process_helpers.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace {

TEST(TreeHolders, TheLocksHoldersAndTheMarkedAreNamedAndEnded)
{
    fixtures::TempFolder folder;
    const std::string lock_path = (folder.path / "build.lock").string();
    // The variable in the NAME=value form of an environment entry. The temporary folder's path as
    // its value keeps the search from matching unrelated processes.
    const std::string mark = "CFT_TEST_MARK=" + folder.path.string();
    const struct {
        const char* what;
        bool holds_lock;
        bool marked;
    } cases[] = {{"holds the lock", true, false}, {"carries the mark", false, true}, {"neither", false, false}};
    std::vector<ChildProcess*> children;
    for (const auto& c : cases) {
        ChildLaunch launch;
        launch.program = "sleep";
        launch.args = {"300"};
        if (c.marked) launch.environment = {{"CFT_TEST_MARK", folder.path.string()}};
        if (c.holds_lock) {
            // Starts as a failure value, so the assertion passes only if the call reports Taken.
            TreeLockTake taken = TreeLockTake::Unusable;
            launch.tree_lock = take_tree_lock(lock_path, &taken);
            ASSERT_EQ(taken, TreeLockTake::Taken);
            launch.own_tree = true;
        }
        const ChildStart started = start_child(launch);
        ASSERT_NE(started.process, nullptr) << c.what;
        children.push_back(started.process);
    }

    std::vector<TreeHolder> holders;
    EXPECT_TRUE(fixtures::wait_until(
        [&] {
            // Assigned to the outer variable, so the checks below work on the last search made.
            holders = find_tree_holders(lock_path, mark);
            return holders.size() >= 2;
        },
        fixtures::wait_limit, "the holders"));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto found = std::find_if(holders.begin(), holders.end(),
                                        [&](const TreeHolder& h) { return h.pid == child_pid(children[i]); });
        // The third child is also a sleep but has neither lock nor mark, so a search by program
        // name alone would fail here.
        const bool expected = cases[i].holds_lock || cases[i].marked;
        EXPECT_EQ(found != holders.end(), expected) << cases[i].what << ": " << tree_holders_text(holders);
        if (found != holders.end()) {
            EXPECT_EQ(found->program, "sleep") << cases[i].what;
        }
    }
    // The wait accepts two or more; this demands exactly two. The test process took the lock
    // itself, so it would appear as an extra holder if it still counted as one. The indexing below
    // also relies on this size.
    ASSERT_EQ(holders.size(), 2u) << tree_holders_text(holders);
    const std::string text = tree_holders_text(holders);
    // The expected text takes its pids in the order found, so the test does not depend on which
    // holder comes first.
    EXPECT_EQ(text, "sleep (" + std::to_string(holders[0].pid) + "), sleep (" + std::to_string(holders[1].pid) + ")");

    // A record whose start time is not the process's own names another process that took its pid: left alone.
    TreeHolder other = holders[0];
    // The pid stays right and only the start time is off by one, so a refusal can come only from
    // comparing start times.
    other.started += 1;
    EXPECT_FALSE(end_tree_holder(other));
    EXPECT_TRUE(fixtures::process_alive(holders[0].pid));
    for (const TreeHolder& holder : holders) EXPECT_TRUE(end_tree_holder(holder)) << holder.pid;
    EXPECT_TRUE(fixtures::wait_until([&] { return find_tree_holders(lock_path, mark).empty(); }, fixtures::wait_limit,
                                     "the end of the holders"));
    EXPECT_FALSE(tree_lock_held(lock_path));
    // Covers all three children: the one with neither lock nor mark was not ended above and would
    // otherwise sleep on. Each is released only after its tree has been waited for.
    for (ChildProcess* child : children) {
        kill_child_tree(child);
        EXPECT_TRUE(wait_child_tree_end(child, fixtures::wait_limit_ms));
        release_child(child);
    }
}

} // namespace
