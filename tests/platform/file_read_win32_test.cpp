// What can stand at a path on Windows against the one open for reading: a named pipe whose server never writes and a
// device open at once and are refused by their handle's type, never read; a folder is a folder.
#include "platform/file_read.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <fstream>
#include <future>
#include <string>

#include "platform/file_copy.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// A read that never answers must not be started: a call still running after this is taken for one that would block.
constexpr std::chrono::seconds call_limit{20};

TEST(FileReadWin32, OnlyADiskFileIsRead)
{
    TempFolder temp;
    fs::create_directories(temp.path / "folder");
    std::ofstream(temp.path / "file.nsp", std::ios::binary) << "bytes";
    const std::string pipe_name = "\\\\.\\pipe\\cft-read-" + std::to_string(GetCurrentProcessId());
    // A server that never writes: a client's read would wait for ever.
    const HANDLE server = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096,
                                           4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
    const struct {
        const char* what;
        std::string path;
        ReadFault fault;
    } cases[] = {
        {"a file", utf8(temp.path / "file.nsp"), ReadFault::None},
        {"a folder", utf8(temp.path / "folder"), ReadFault::Folder},
        {"the null device", "NUL", ReadFault::NotAFile},
        {"a named pipe", pipe_name, ReadFault::NotAFile},
        {"nothing", utf8(temp.path / "gone.nsp"), ReadFault::Missing},
    };
    for (const auto& c : cases) {
        ReadOpen opened;
        std::string head;
        CopyResult copied;
        std::future<void> call = std::async(std::launch::async, [&] {
            OpenedFile* file = open_file_to_read(c.path, opened);
            if (file != nullptr) head = read_file_start(file, 16);
            close_read_file(file);
            CopyResult created;
            NewFile* whole = create_new_file(utf8(temp.path / (std::string("copy of ") + c.what)), created);
            std::atomic<bool> stop{false};
            std::atomic<uint64_t> done{0};
            copied = append_file(whole, c.path, {stop, done});
            close_new_file(whole);
        });
        const bool returned = static_cast<bool>(
            wait_until([&] { return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       call_limit, c.what));
        if (!returned) CloseHandle(server); // lets a blocked read fail, so the test ends
        ASSERT_TRUE(returned) << c.what << ": the read waited";
        call.get();
        EXPECT_EQ(opened.fault, c.fault) << c.what << ": " << opened.system_reason;
        EXPECT_EQ(head, c.fault == ReadFault::None ? "bytes" : "") << c.what;
        const CopyFault copy_fault = c.fault == ReadFault::None ? CopyFault::None : CopyFault::NotAFile;
        EXPECT_EQ(copied.fault, copy_fault) << c.what << ": " << copied.system_reason;
    }
    CloseHandle(server);
}

} // namespace
