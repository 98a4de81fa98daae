// Every reader of a chosen or reachable file against what can stand at its path on POSIX: a file, a FIFO without a
// writer (also behind a link), a folder, a socket, and a file and a FIFO trading names while the reader runs, which
// no look at the path before the open can tell apart. Each call returns promptly with the verdict of what it opened.
#include <fcntl.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "game_files.hpp"
#include "platform/file_copy.hpp"
#include "progress/events.hpp"
#include "setup/background/check_record.hpp"
#include "setup/choices/settings.hpp"
#include "setup/game_files/content_hashes.hpp"
#include "setup/game_files/file_access.hpp"
#include "setup/game_files/packages.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// A FIFO read must never block: a call still running after this is taken for one that would never end.
constexpr std::chrono::seconds call_limit{20};
// Calls made while a file and a FIFO trade names: enough for a look-then-open to be caught between the two.
constexpr int trading_calls = 400;

struct Reader {
    const char* what;
    std::function<void(const fs::path&)> write; // the reader's own kind of file at the path
    std::function<std::string(const std::string&)> verdict;
    std::string of_file; // for the file the reader wants
    std::string of_other; // for anything else
    std::vector<std::string> trading = {}; // also sound while names are traded: a look saw the file, the open a FIFO
};

std::string fault_name(PathFault fault)
{
    switch (fault) {
    case PathFault::None: return "none";
    case PathFault::Missing: return "missing";
    case PathFault::Folder: return "folder";
    case PathFault::NotAFile: return "no file";
    case PathFault::Unreadable: return "unreadable";
    }
    return "?";
}

std::vector<Reader> readers(const fs::path& scratch)
{
    const std::string record =
        format_check_records({{FileStamp{"/games/base.nsp", 10, 20}, ContentCheckResult{CheckOutcome::Match, 2, ""}}});
    return {
        {"what stands there", [](const fs::path& at) { write_file(at, "bytes"); },
         [](const std::string& at) { return fault_name(fault_at(at)); }, "none", "no file or folder"},
        {"a file's first bytes", [](const fs::path& at) { write_file(at, "first bytes"); },
         [](const std::string& at) { return read_file_head(at, 5).value_or("nothing"); }, "first", "nothing"},
        {"a package's header", [](const fs::path& at) { write_package(at, us_base); },
         [](const std::string& at) { return std::to_string(static_cast<int>(identify_package(at).kind)); },
         std::to_string(static_cast<int>(PackageKind::BaseGame)), std::to_string(static_cast<int>(PackageKind::NoFile)),
         {std::to_string(static_cast<int>(PackageKind::Unreadable))}},
        {"a package's tables", [](const fs::path& at) { write_package(at, us_base); },
         [](const std::string& at) { return read_package_files(at) ? "tables" : "none"; }, "tables", "none"},
        {"the content check", [](const fs::path& at) { write_content_package(at, us_base, {"content", "meta"}); },
         [](const std::string& at) {
             std::atomic<bool> stop{false};
             std::atomic<uint64_t> done{0};
             return std::to_string(static_cast<int>(check_package_contents(at, {stop, done}).outcome));
         },
         std::to_string(static_cast<int>(CheckOutcome::Match)),
         std::to_string(static_cast<int>(CheckOutcome::Unreadable))},
        {"the keys file", [](const fs::path& at) { write_file(at, "header_key = 00\nmaster_key_0a = 00\n"); },
         [](const std::string& at) {
             return std::string(is_prod_keys(at) ? "keys" : "no keys") + (master_key_names(at).test(10) ? " 0a" : "");
         },
         "keys 0a", "no keys", {"keys", "no keys 0a"}}, // two reads
        {"the settings", [](const fs::path& at) { write_file(at, "[Setup]\nBaseGame=/games/base.nsp\n"); },
         [](const std::string& at) { return std::to_string(read_ini(at).size()); }, "1", "0"},
        {"the check record", [record](const fs::path& at) { write_file(at, record); },
         [](const std::string& at) { return std::to_string(read_check_records(at).size()); }, "1", "0"},
        {"the events file", [](const fs::path& at) { write_file(at, "{\"type\":\"note\"}\n"); },
         [](const std::string& at) {
             EventReader reader{at};
             ProgressModel model;
             refresh(reader, model);
             return reader.read_offset > 0 ? "read" : "nothing";
         },
         "read", "nothing"},
        {"a part appended to a join", [](const fs::path& at) { write_file(at, "part bytes"); },
         [scratch](const std::string& at) {
             static std::atomic<int> made{0};
             CopyResult result;
             NewFile* file = create_new_file(utf8(scratch / std::to_string(made++)), result);
             if (file == nullptr) return "no new file: " + result.system_reason;
             std::atomic<bool> stop{false};
             std::atomic<uint64_t> done{0};
             result = append_file(file, at, {stop, done});
             close_new_file(file);
             return std::to_string(static_cast<int>(result.fault));
         },
         std::to_string(static_cast<int>(CopyFault::None)), std::to_string(static_cast<int>(CopyFault::NotAFile))},
    };
}

// What a look at a path cannot judge: the path is the file one moment and the FIFO the next, atomically.
struct NameTrader {
    fs::path one, other;
    std::atomic<bool> stop{false};
    std::thread worker;

    NameTrader(fs::path a, fs::path b) : one(std::move(a)), other(std::move(b))
    {
        worker = std::thread([this] {
            while (!stop.load()) renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        });
    }
    ~NameTrader() { end(); }
    void end()
    {
        stop = true;
        if (worker.joinable()) worker.join();
    }
};

// A socket bound at path; false where the system refuses one there (a path too long).
bool bind_socket(const fs::path& path, int& fd)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

class Readers : public ::testing::Test {
protected:
    // call on a thread of its own; fails when it has not come back within call_limit. One that blocks is then let go:
    // whatever FIFO stands at the paths given gets a writer that leaves at once, until the call has ended.
    testing::AssertionResult returns_promptly(const std::function<void()>& call, const std::vector<fs::path>& fifos,
                                              const std::function<void()>& before_release = {})
    {
        std::future<void> ended = std::async(std::launch::async, call);
        const auto done = [&] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        const testing::AssertionResult came_back =
            wait_until(done, call_limit, "the read to return", std::chrono::milliseconds(1));
        if (!came_back && before_release) before_release();
        while (!done()) {
            for (const fs::path& fifo : fifos)
                if (const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ended.get();
        return came_back;
    }
    TempFolder temp;
};

TEST_F(Readers, EachJudgesWhatItOpened)
{
    fs::create_directories(temp.path / "scratch");
    for (const Reader& reader : readers(temp.path / "scratch")) {
        const fs::path place = temp.path / "place";
        const struct {
            const char* what;
            std::function<bool(const fs::path&)> make; // false: cannot be made here
            bool is_file;
        } kinds[] = {
            {"a file", [&](const fs::path& at) { return reader.write(at), true; }, true},
            {"a FIFO without a writer", [](const fs::path& at) { return mkfifo(at.c_str(), 0600) == 0; }, false},
            {"a link to a FIFO",
             [](const fs::path& at) {
                 fs::path fifo = at;
                 fifo += " (FIFO)";
                 fs::create_symlink(fifo.filename(), at);
                 return mkfifo(fifo.c_str(), 0600) == 0;
             },
             false},
            {"a folder", [](const fs::path& at) { return fs::create_directory(at); }, false},
            {"a socket",
             [](const fs::path& at) {
                 int fd = -1;
                 const bool bound = bind_socket(at, fd);
                 if (fd >= 0) close(fd); // the name stays
                 return bound;
             },
             false},
        };
        for (const auto& kind : kinds) {
            fs::remove_all(place);
            for (const fs::directory_entry& entry : fs::directory_iterator(temp.path))
                if (entry.path().filename() != "scratch") fs::remove_all(entry.path());
            if (!kind.make(place)) {
                ADD_FAILURE() << reader.what << ": " << kind.what << " could not be made";
                continue;
            }
            fs::path linked_fifo = place;
            linked_fifo += " (FIFO)";
            std::string verdict;
            EXPECT_TRUE(returns_promptly([&] { verdict = reader.verdict(utf8(place)); }, {place, linked_fifo}))
                << reader.what << ", " << kind.what;
            if (kind.is_file)
                EXPECT_EQ(verdict, reader.of_file) << reader.what;
            else if (std::string_view(reader.what) == "what stands there")
                EXPECT_EQ(verdict, std::string_view(kind.what) == "a folder" ? "folder" : "no file")
                    << reader.what << ", " << kind.what;
            else
                EXPECT_EQ(verdict, reader.of_other) << reader.what << ", " << kind.what;
        }
    }
}

// The file and a FIFO trade names as fast as the system renames: every call sees one or the other, judged by what it
// opened, and none waits for a writer.
TEST_F(Readers, AFileAndAFifoTradingNames)
{
    fs::create_directories(temp.path / "scratch");
    const fs::path place = temp.path / "place";
    const fs::path other = temp.path / "other";
    for (const Reader& reader : readers(temp.path / "scratch")) {
        fs::remove(place);
        fs::remove(other);
        reader.write(place);
        ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
        NameTrader trader(place, other);
        const std::string no_file = std::string_view(reader.what) == "what stands there" ? "no file" : reader.of_other;
        for (int call = 0; call < trading_calls; ++call) {
            std::string verdict;
            const testing::AssertionResult returned = returns_promptly(
                [&] { verdict = reader.verdict(utf8(place)); }, {place, other}, [&] { trader.end(); });
            if (!returned) {
                ADD_FAILURE() << reader.what << ": call " << call << " waited for a writer";
                break;
            }
            if (verdict != reader.of_file && verdict != no_file &&
                std::find(reader.trading.begin(), reader.trading.end(), verdict) == reader.trading.end()) {
                ADD_FAILURE() << reader.what << ": call " << call << " said " << verdict;
                break;
            }
        }
    }
}

} // namespace
