// "Check the files": content entries named for their SHA-256 are hashed and compared; damaged, cut and stopped checks.
#include "setup/game_files/content_hashes.hpp"

#include <gtest/gtest.h>

#include "game_files.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// A content name is exactly 32 hex digits in either case, followed by .nca or .cnmt.nca and
// nothing more. The ticket has enough digits but the wrong ending.
TEST(ContentCheck, ContentIdsComeOnlyFromContentNames)
{
    const struct {
        const char* name;
        bool content;
    } cases[] = {
        {"0123456789abcdef0123456789ABCDEF.nca", true},
        {"0123456789abcdef0123456789abcdef.cnmt.nca", true},
        {"0123456789abcdef0123456789abcde.nca", false},   // 31 digits
        {"0123456789abcdef0123456789abcdefa.nca", false}, // 33 digits
        {"0123456789abcdef0123456789abcdeg.nca", false},
        {"0123456789abcdef0123456789abcdef.ncz", false},
        {"0100a7c2095d80000000000000000000.tik", false},
        {"0123456789abcdef0123456789abcdef.nca.part", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(content_id_of_name(c.name).has_value(), c.content) << c.name;
    const std::optional<ContentId> id = content_id_of_name("0123456789abcdef0123456789ABCDEF.nca");
    ASSERT_TRUE(id);
    // Two digits make one byte, in the order of the name: "01" becomes byte 0 and "EF" byte 15.
    EXPECT_EQ((*id)[0], 0x01);
    EXPECT_EQ((*id)[15], 0xEF);
}

class ContentCheckFiles : public ::testing::Test {
protected:
    // The counter starts at 0 for every check, so its value afterwards belongs to that check
    // alone. The stop flag is left as the test set it.
    ContentCheckResult check(const fs::path& path)
    {
        bytes_done = 0;
        // Atomics cannot be copied, so the check works on these two members themselves: it sees a
        // stop set from outside and its progress can be read here.
        return check_package_contents(utf8(path), {stop, bytes_done});
    }
    TempFolder temp;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> bytes_done{0};
    // Across the read size, an empty one, and a small one.
    const std::vector<std::string> contents{std::string(check_read_size + 12345, 'x'), std::string(), "program data"};
};

TEST_F(ContentCheckFiles, WholeDamagedCutAndStopped)
{
    const uint64_t total = contents[0].size() + contents[1].size() + contents[2].size();
    const std::vector<std::string> names = write_content_package(temp.path / "whole.nsp", 0x0100A7C2095D8800, contents);
    // The count includes the empty content: it has a name and a hash like the others, though it
    // adds nothing to the bytes.
    EXPECT_EQ(check(temp.path / "whole.nsp"), (ContentCheckResult{CheckOutcome::Match, 3, ""}));
    EXPECT_EQ(bytes_done.load(), total);
    EXPECT_EQ(content_bytes_of(utf8(temp.path / "whole.nsp")), total);

    // The first content is longer than one read, the last is short. Index 1 is left out because
    // the empty content has no byte to damage.
    for (const int damaged : {0, 2}) {
        write_content_package(temp.path / "damaged.nsp", 0x0100A7C2095D8800, contents, damaged);
        const ContentCheckResult result = check(temp.path / "damaged.nsp");
        EXPECT_EQ(result.outcome, CheckOutcome::Damaged) << damaged;
        EXPECT_EQ(result.damaged_entry, names[static_cast<std::size_t>(damaged)]) << damaged;
    }

    // Cut by one byte inside the last content (the ticket follows it, so cut before the ticket's data too).
    write_content_package(temp.path / "cut.nsp", 0, contents);
    fs::resize_file(temp.path / "cut.nsp", fs::file_size(temp.path / "cut.nsp") - 1);
    EXPECT_EQ(check(temp.path / "cut.nsp").outcome, CheckOutcome::Unreadable);
    // Unreadable is kept apart from Damaged, which is for an entry that was hashed and did not
    // match its name. No entry is to blame for a file that is no package or is not there.
    write_file(temp.path / "not a package.nsp", "hello");
    EXPECT_EQ(check(temp.path / "not a package.nsp").outcome, CheckOutcome::Unreadable);
    EXPECT_EQ(check(temp.path / "gone.nsp").outcome, CheckOutcome::Unreadable);

    // The flag stays set from here on, so checks that are meant to finish have to come before this
    // line.
    stop = true;
    EXPECT_EQ(check(temp.path / "whole.nsp").outcome, CheckOutcome::Stopped);
    EXPECT_EQ(bytes_done.load(), 0u) << "a stop is seen before the first read";
}

TEST_F(ContentCheckFiles, APackageWithoutContentEntriesMatchesWithNone)
{
    // The ticket is not named for its hash, so there is nothing to compare: a match of 0 entries,
    // not an error.
    write_content_package(temp.path / "ticket only.nsp", 0x0100A7C2095D8800, {});
    EXPECT_EQ(check(temp.path / "ticket only.nsp"), (ContentCheckResult{CheckOutcome::Match, 0, ""}));
}

} // namespace
