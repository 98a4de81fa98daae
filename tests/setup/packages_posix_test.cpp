// Hostile things given as game files on POSIX: FIFOs, devices, links, denied access, and huge sparse packages.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "game_files.hpp"
#include "process_helpers.hpp"
#include "test_files.hpp"
#include "setup/choices/choice_evaluation.hpp"
#include "setup/game_files/packages.hpp"
#include "setup/choices/settings.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Builds awkward file system objects in a temporary folder and hands their paths, as UTF-8
// strings, to the functions that identify, read and list game files. Checks that could block on a
// FIFO or an endless device run inside passes_within with a limit of 10, so that a hang counts as
// a failed expectation. The permission check runs there too, because it may give up root. The size
// test works by accounting instead: it samples the process's read counter before and after and
// bounds the difference.
constexpr uid_t nobody_id = 65534;

using fixtures::passes_within;

// Bytes this process has read through system calls so far.
long long bytes_read_so_far()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    // Each line is a name and a number, and the name keeps its colon when read this way. rchar
    // counts the bytes returned by read calls, including those from the page cache or from a hole
    // in a sparse file, so a scan through empty space is counted as well.
    while (io >> name >> value)
        if (name == "rchar:") return value;
    // Reached when the file cannot be opened or has no rchar line. The caller must rule out -1
    // before using the value as a baseline.
    return -1;
}

class HostileFiles : public ::testing::Test {
protected:
    std::string at(const char* name) { return utf8(temp.path / name); }
    TempFolder temp;
};

TEST_F(HostileFiles, FifosAndDevicesAreNeverOpened)
{
    // Opening a FIFO for reading blocks until some process opens it for writing, and nothing here
    // does. A reader must therefore look at the file type before it opens the path.
    ASSERT_EQ(mkfifo(at("game.nsp").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("prod.keys").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("setup.ini").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("RELEASE").c_str(), 0600), 0);
    for (const std::string& path : {at("game.nsp"), std::string("/dev/zero"), std::string("/dev/null")}) {
        EXPECT_TRUE(passes_within([&] { return identify_package(path) == PackageVerdict{}; }, 10)) << path;
    }
    for (const std::string& path : {at("prod.keys"), std::string("/dev/zero")}) {
        EXPECT_TRUE(passes_within([&] { return !is_prod_keys(path); }, 10)) << path;
    }
    EXPECT_TRUE(passes_within([&] { return read_ini(at("setup.ini")).empty(); }, 10));
    EXPECT_TRUE(passes_within([&] { return read_release_tag(at("RELEASE")) == "dev"; }, 10));
    // A folder search over a folder holding a FIFO named like a package finishes and skips it.
    EXPECT_TRUE(passes_within([&] { return list_packages(utf8(temp.path), false).empty(); }, 10));
}

TEST_F(HostileFiles, LinksAreFollowedAndBrokenOnesAreNoFile)
{
    write_package(temp.path / "real.nsp", us_base);
    fs::create_symlink(temp.path / "real.nsp", temp.path / "link.nsp");
    fs::create_symlink(temp.path / "gone.nsp", temp.path / "dangling.nsp");
    // The two links point at each other, so resolving either one fails with an error instead of
    // reaching a file. The first may be created before its target exists.
    fs::create_symlink(temp.path / "loop-b.nsp", temp.path / "loop-a.nsp");
    fs::create_symlink(temp.path / "loop-a.nsp", temp.path / "loop-b.nsp");
    fs::create_directory(temp.path / "sub");
    fs::create_directory_symlink(temp.path, temp.path / "sub" / "up"); // a folder link back up: no endless search

    EXPECT_EQ(identify_package(at("link.nsp")), (PackageVerdict{PackageKind::BaseGame, us_base}));
    EXPECT_EQ(identify_package(at("dangling.nsp")), PackageVerdict{});
    EXPECT_EQ(identify_package(at("loop-a.nsp")), PackageVerdict{});
    EXPECT_FALSE(is_prod_keys(at("loop-a.nsp")));

    std::vector<std::string> names;
    // Only the file names are kept, so a package reached a second time through sub/up would show
    // as an extra "real.nsp" and break the comparison.
    for (const std::string& path : list_packages(utf8(temp.path), false)) names.push_back(fs::path(path).filename());
    // Folder enumeration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.nsp", "real.nsp"}));
}

// A split package's part that is no file (a FIFO, a link to a folder, a link that leads nowhere) is missing: never
// opened, and named as the part to copy again.
TEST_F(HostileFiles, PartsThatAreNoFilesAreMissing)
{
    const std::string whole = whole_package_bytes(us_base);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make; // turns part 01 of three into it
    } cases[] = {
        {"a FIFO", [](const fs::path& part) { ASSERT_EQ(mkfifo(part.c_str(), 0600), 0); }},
        {"a link to a folder", [&](const fs::path& part) { fs::create_directory_symlink(temp.path, part); }},
        {"a dangling link", [&](const fs::path& part) { fs::create_symlink(temp.path / "gone", part); }},
    };
    for (const auto& c : cases) {
        const fs::path folder = temp.path / "Base.nsp";
        fs::remove_all(folder);
        write_split_parts(folder, whole, whole.size() / 3 + 1);
        fs::remove(folder / "01");
        c.make(folder / "01");
        // In a child first, which a blocking open would hold; then here, where the facts can be seen.
        ASSERT_TRUE(passes_within([&] { return identify_package(utf8(folder)).kind == PackageKind::BaseGame; }, 10))
            << c.what;
        PackageFacts facts;
        identify_package(utf8(folder), &facts);
        EXPECT_EQ(facts.missing_part, 1) << c.what;
        EXPECT_EQ(facts.parts, 1) << c.what;
        ChoiceEvaluation evaluation;
        evaluate_choices(evaluation, {utf8(folder), "", "", ""});
        EXPECT_EQ(file_rows({utf8(folder), "", "", ""}, evaluation).base.text,
                  "Part 01 of this split dump is missing. Copy it again from the card.")
            << c.what;
    }
    // Part 00 itself a FIFO: nothing to read, the part named.
    fs::remove_all(temp.path / "Base.nsp");
    write_split_parts(temp.path / "Base.nsp", whole, whole.size() / 2 + 1);
    fs::remove(temp.path / "Base.nsp" / "00");
    ASSERT_EQ(mkfifo((temp.path / "Base.nsp" / "00").c_str(), 0600), 0);
    ASSERT_TRUE(passes_within([&] { return identify_package(at("Base.nsp")).kind == PackageKind::Unreadable; }, 10));
    PackageFacts facts;
    identify_package(at("Base.nsp"), &facts);
    EXPECT_EQ(facts.missing_part, 0);
    ChoiceEvaluation evaluation;
    evaluate_choices(evaluation, {at("Base.nsp"), "", "", ""});
    EXPECT_EQ(file_rows({at("Base.nsp"), "", "", ""}, evaluation).base.text,
              "Part 00 of this split dump is missing. Copy it again from the card.");
}

TEST_F(HostileFiles, PermissionDeniedIsUnreadableNotACrash)
{
    write_package(temp.path / "locked.nsp", us_base);
    write_keys(temp.path / "prod.keys");
    fs::permissions(temp.path / "locked.nsp", fs::perms::none);
    fs::permissions(temp.path / "prod.keys", fs::perms::none);
    fs::create_directory(temp.path / "closed");
    write_package(temp.path / "closed" / "x.nsp", us_base);
    // Closed last: once the folder has no permissions, an ordinary user could no longer create
    // x.nsp in it.
    fs::permissions(temp.path / "closed", fs::perms::none);
    // Root reads everything: the checks run as an unprivileged user then.
    const bool checks_pass = passes_within(
        [&] {
            // The group has to change first, because after setuid the process no longer has the
            // right to change it. If either call fails the check fails, since as root the
            // permissions set above would deny nothing.
            if (geteuid() == 0 && (setgid(nobody_id) != 0 || setuid(nobody_id) != 0)) return false;
            return identify_package(at("locked.nsp")) == PackageVerdict{PackageKind::Unreadable, 0} &&
                   fault_at(at("locked.nsp")) == PathFault::Unreadable &&
                   fault_at(at("prod.keys")) == PathFault::Unreadable &&
                   !is_prod_keys(at("prod.keys")) && list_packages(at("closed"), true).empty() &&
                   list_packages(utf8(temp.path), false).size() == 1; // locked.nsp is listed, closed/ is not
        },
        10);
    EXPECT_TRUE(checks_pass);
}

TEST_F(HostileFiles, ASparseEightGigabytePackageIsIdentifiedFromItsHeaderAlone)
{
    // The ull suffix matters: 8 << 30 does not fit a 32-bit int. The value is 8,589,934,592 bytes.
    constexpr uint64_t eight_gb = 8ull << 30;
    write_package(temp.path / "base.nsp", us_base, eight_gb);
    write_package(temp.path / "dlc.nsp", us_dlc, eight_gb);
    ASSERT_EQ(fs::file_size(temp.path / "base.nsp"), eight_gb);
    const long long before = bytes_read_so_far();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    EXPECT_EQ(identify_package(at("base.nsp")), (PackageVerdict{PackageKind::BaseGame, us_base}));
    ChoiceEvaluation evaluation;
    // Only the base package's path is passed in. A count of 1 means that dlc.nsp was found next to
    // it and identified, so its header is part of the bytes measured.
    evaluate_choices(evaluation, {at("base.nsp"), "", "", ""});
    EXPECT_EQ(evaluation.dlcs.dlc_count, 1);
    const long long read = bytes_read_so_far() - before;
    // Three headers of a few hundred bytes each, read through buffers of a few KiB at most.
    EXPECT_LT(read, 64 * 1024) << "identification read " << read << " bytes";
}

} // namespace
