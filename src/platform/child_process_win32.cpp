/*
 * Starts Windows processes with chosen standard streams, then waits for them, reads their output,
 * ends them and frees what was held. start_child and start_detached both go through
 * prepare_streams, which picks or creates the handles, and create_process, which calls
 * CreateProcessW. Our copies of the child's ends are closed after that, or a reader would never
 * see the end of a pipe. A child with its own tree starts suspended, enters a job and only then
 * runs. The tree lock given to start_child is released on a failed start, at once without an own
 * tree, and otherwise by child_tree_ended or release_child.
 */
#include "platform/child_process.hpp"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "platform/command_line.hpp"
#include "platform/tree_lock.hpp"
#include "platform/tree_lock_win32.hpp"
#include "platform/utf16_win32.hpp"

// A null job means that only the process itself can be watched and ended; kill_child_tree and
// tree_has_ended then fall back to the process handle.
struct ChildProcess {
    HANDLE process = nullptr;
    HANDLE job = nullptr; // the child and everything it starts; closing it ends them
    DWORD pid = 0;
    TreeLock* tree_lock = nullptr; // held with the job: both go when we do
};

struct ChildPipe {
    HANDLE read_end = nullptr;
};

namespace {

constexpr DWORD kill_exit_code = 1;

// Leaves the handle null, so closing twice does nothing: start_child calls close_child_ends and,
// on failure, close_all, which covers the same handles again.
void close_handle(HANDLE& handle)
{
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

// A ready-made command line wins over program and args. Otherwise both are quoted as needed:
// program C:\a b\x.exe with the argument 1 gives "C:\a b\x.exe" 1.
std::wstring command_line_of(const ChildLaunch& launch)
{
    if (!launch.command_line.empty()) return to_utf16(launch.command_line);
    std::string line = quote_argument(launch.program);
    for (const std::string& arg : launch.args) line.append(" ").append(quote_argument(arg));
    return to_utf16(line);
}

// Our environment with the launch's changes, as a block for CreateProcessW; empty when nothing changes.
std::wstring environment_block(const ChildLaunch& launch)
{
    if (launch.environment.empty()) return {};
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // The block is a run of zero-terminated strings closed by an empty one, so A=1, zero, B=2,
        // zero, zero gives two entries.
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) entries.emplace_back(entry);
        FreeEnvironmentStringsW(block);
    }
    EnvironmentChangesOf<wchar_t> changes;
    for (const auto& [name, value] : launch.environment)
        changes.emplace_back(to_utf16(name), value ? std::optional<std::wstring>(to_utf16(*value)) : std::nullopt);
    entries = merge_environment(std::move(entries), changes, true);
    // Windows expects the block sorted by name, ignoring case.
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    });
    std::wstring block;
    for (const std::wstring& entry : entries) block += entry + L'\0';
    // The extra zero ends the block. If the changes removed every entry, the block still holds
    // this one character and so is not empty; create_process would take an empty one to mean that
    // the child gets our environment unchanged.
    block += L'\0';
    return block;
}

// Opened for reading and writing because one handle serves both as the child's input and as the
// place for discarded output.
HANDLE open_null_device(SECURITY_ATTRIBUTES& inheritable)
{
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
}

// The handles the child's standard streams use, and what we created for them.
struct StreamHandles {
    // These three only refer to handles and are never closed through these names; the fields below
    // own what was created. After close_child_ends they may name closed handles.
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
    HANDLE null_device = nullptr;
    HANDLE output_read = nullptr, output_write = nullptr;
    HANDLE error_read = nullptr, error_write = nullptr;
    bool only_ours = true; // every handle the child gets was created here (so a handle list may name them)

    void close_child_ends()
    {
        close_handle(null_device);
        close_handle(output_write);
        close_handle(error_write);
    }
    void close_all()
    {
        close_child_ends();
        close_handle(output_read);
        close_handle(error_read);
    }
};

bool make_pipe(HANDLE& read_end, HANDLE& write_end, SECURITY_ATTRIBUTES& inheritable)
{
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return false;
    // CreatePipe made both ends inheritable. The read end must stay ours alone: if the child held
    // a copy, its writes would not fail once we closed ours.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    return true;
}

// Fills streams from the launch. On false some handles may already exist, such as the output pipe
// when the error pipe fails, so the caller must still call close_all.
bool prepare_streams(const ChildLaunch& launch, StreamHandles& streams)
{
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    streams.null_device = open_null_device(inheritable);
    // INVALID_HANDLE_VALUE marks failure in the check at the end; null instead lets the launch go
    // on without a null device.
    if (streams.null_device == INVALID_HANDLE_VALUE) streams.null_device = nullptr;
    streams.input = streams.null_device;
    const auto pick = [&](ChildStream stream, DWORD standard, HANDLE& read_end, HANDLE& write_end) -> HANDLE {
        switch (stream) {
        case ChildStream::Pipe:
            if (!make_pipe(read_end, write_end, inheritable)) return INVALID_HANDLE_VALUE;
            return write_end;
        case ChildStream::Discard: return streams.null_device;
        case ChildStream::Inherit: break;
        }
        // A standard handle of ours may not be inheritable, which a handle list requires. One
        // inherited stream is therefore enough to make create_process skip the list for all three.
        streams.only_ours = false;
        return GetStdHandle(standard);
    };
    streams.output = pick(launch.output, STD_OUTPUT_HANDLE, streams.output_read, streams.output_write);
    // Both streams share one handle, launch.error is ignored and error_read stays null, so
    // start_child hands out no separate error pipe.
    if (launch.error_joins_output)
        streams.error = streams.output;
    else
        streams.error = pick(launch.error, STD_ERROR_HANDLE, streams.error_read, streams.error_write);
    return streams.output != INVALID_HANDLE_VALUE && streams.error != INVALID_HANDLE_VALUE;
}

// An error of 0 means success, and only then does info hold handles, which the caller must close
// or keep.
struct Created {
    PROCESS_INFORMATION info{};
    DWORD error = 0;
};

Created create_process(const ChildLaunch& launch, StreamHandles& streams, DWORD extra_flags)
{
    Created created;
    STARTUPINFOEXW startup{};
    // The extended size is required once EXTENDED_STARTUPINFO_PRESENT is set below.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = streams.input;
    startup.StartupInfo.hStdOutput = streams.output;
    startup.StartupInfo.hStdError = streams.error;
    if (launch.window != ChildWindow::Default) {
        startup.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = launch.window == ChildWindow::Hidden ? SW_HIDE : SW_SHOWMINNOACTIVE;
    }

    // Only the child's own stream handles are inherited, so no other handle of ours keeps a pipe open.
    std::vector<HANDLE> inherited;
    // Each handle is listed once. With output and error both discarded, all three streams are the
    // null device and the list has a single entry.
    for (HANDLE h : {streams.input, streams.output, streams.error})
        if (h != nullptr && std::find(inherited.begin(), inherited.end(), h) == inherited.end()) inherited.push_back(h);
    std::vector<unsigned char> attribute_buffer;
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | extra_flags;
    if (launch.new_console) flags |= CREATE_NEW_CONSOLE;
    if (streams.only_ours && !inherited.empty()) {
        SIZE_T size = 0;
        // This first call is expected to fail; it only reports how many bytes the list needs.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attribute_buffer.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_buffer.data());
        // The attribute list stores a pointer to the handles, not a copy, so inherited must stay
        // unchanged until CreateProcessW returns. If the setup fails, the child is started without
        // a list.
        if (InitializeProcThreadAttributeList(list, 1, 0, &size) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                      inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
            startup.lpAttributeList = list;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
    }

    const std::wstring application = to_utf16(launch.program);
    std::wstring command_line = command_line_of(launch);
    std::wstring environment = environment_block(launch);
    const std::wstring folder = to_utf16(launch.working_folder);
    // CreateProcessW may write into the command line, so it gets a mutable buffer. Inheritance
    // must be TRUE for the stream handles to reach the child, with or without a list. An empty
    // program leaves Windows to find it in the command line, and an empty folder means our current
    // one.
    const BOOL ok = CreateProcessW(application.empty() ? nullptr : application.c_str(), command_line.data(), nullptr,
                                   nullptr, TRUE, flags, environment.empty() ? nullptr : environment.data(),
                                   folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &created.info);
    // Read before the cleanup below, which could overwrite the last error.
    if (!ok) created.error = GetLastError();
    if (startup.lpAttributeList != nullptr) DeleteProcThreadAttributeList(startup.lpAttributeList);
    return created;
}

} // namespace

ChildStart start_child(const ChildLaunch& launch)
{
    ChildStart start;
    StreamHandles streams;
    if (!prepare_streams(launch, streams)) { // only a pipe fails there
        start.error_code = GetLastError();
        start.pipe_failed = true;
        streams.close_all();
        release_tree_lock(launch.tree_lock);
        return start;
    }
    const Created created = create_process(launch, streams, launch.own_tree ? CREATE_SUSPENDED : 0);
    streams.close_child_ends(); // the reader sees the end once the last process of the child's tree lets go
    if (created.error != 0) {
        start.error_code = created.error;
        streams.close_all();
        release_tree_lock(launch.tree_lock);
        return start;
    }
    // The child takes over the process handle. The thread handle is needed only for the resume and
    // is closed here.
    auto* child = new ChildProcess{created.info.hProcess, nullptr, created.info.dwProcessId};
    if (launch.own_tree)
        child->tree_lock = launch.tree_lock;
    else
        release_tree_lock(launch.tree_lock);
    if (launch.own_tree) {
        // Suspended until it is in the job, so nothing it starts can escape. Without a job it runs unconfined.
        child->job = CreateJobObjectW(nullptr, nullptr);
        if (child->job != nullptr) {
            // Only this limit makes closing the job end its processes; without it they live on
            // after release_child.
            if (launch.end_tree_on_release) {
                JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
                limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
                SetInformationJobObject(child->job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
            }
            AssignProcessToJobObject(child->job, child->process);
        }
        // Needed whether or not the job could be made, or the child would stay suspended for good.
        ResumeThread(created.info.hThread);
    }
    CloseHandle(created.info.hThread);
    start.process = child;
    // The read ends now belong to the ChildPipe objects, so streams.close_all must not run after
    // this.
    if (streams.output_read != nullptr) start.output = new ChildPipe{streams.output_read};
    if (streams.error_read != nullptr) start.error = new ChildPipe{streams.error_read};
    return start;
}

bool start_detached(const ChildLaunch& launch, uint32_t* error_code, int64_t* pid)
{
    // Nobody would read a detached child's pipe, and a full pipe would block the child, so Pipe
    // becomes Discard in a copy of the launch.
    ChildLaunch detached = launch;
    if (detached.output == ChildStream::Pipe) detached.output = ChildStream::Discard;
    if (detached.error == ChildStream::Pipe) detached.error = ChildStream::Discard;
    StreamHandles streams;
    DWORD error = 0;
    if (!prepare_streams(detached, streams)) {
        error = GetLastError();
    } else {
        // DETACHED_PROCESS cannot be combined with CREATE_NEW_CONSOLE, which create_process adds
        // itself when a new console is wanted.
        const Created created = create_process(detached, streams, launch.new_console ? 0 : DETACHED_PROCESS);
        error = created.error;
        if (error == 0) {
            if (pid != nullptr) *pid = created.info.dwProcessId;
            CloseHandle(created.info.hThread);
            CloseHandle(created.info.hProcess);
        }
    }
    streams.close_all();
    if (error_code != nullptr) *error_code = error;
    return error == 0;
}

int64_t child_pid(const ChildProcess* child)
{
    return child != nullptr ? child->pid : 0;
}

// Waits for the process itself, not for what it started. A timeout of 0 only looks and a negative
// one waits without limit; nullopt covers a null child, a timeout and a failed call alike.
std::optional<int> wait_child(ChildProcess* child, int timeout_ms)
{
    if (child == nullptr || child->process == nullptr) return std::nullopt;
    if (WaitForSingleObject(child->process, timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms)) !=
        WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(child->process, &code)) return std::nullopt;
    // Codes above the range of int turn negative: 0xC0000005 is returned as -1073741819.
    return static_cast<int>(code);
}

bool child_lost(ChildProcess*)
{
    return false; // the job follows the tree for as long as we hold it
}

// Ending the job also reaches descendants whose first process has already exited. The call does
// not wait for them to go, so child_tree_ended is the way to learn when they have.
void kill_child_tree(ChildProcess* child)
{
    if (child == nullptr) return;
    if (child->job != nullptr)
        TerminateJobObject(child->job, kill_exit_code);
    else if (child->process != nullptr && WaitForSingleObject(child->process, 0) == WAIT_TIMEOUT)
        TerminateProcess(child->process, kill_exit_code);
}

namespace {

// The job counts descendants too, so this can stay false after wait_child has given an exit code.
// Without a job, or when the query fails, the process alone decides.
bool tree_has_ended(const ChildProcess* child)
{
    if (child->job == nullptr) return WaitForSingleObject(child->process, 0) == WAIT_OBJECT_0;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(child->job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                   nullptr))
        return WaitForSingleObject(child->process, 0) == WAIT_OBJECT_0;
    return accounting.ActiveProcesses == 0;
}

} // namespace

bool child_tree_ended(ChildProcess* child)
{
    if (child == nullptr || child->process == nullptr) return true;
    if (!tree_has_ended(child)) return false;
    // The lock marks a living tree: once nothing of it runs, another may start (a second setup included).
    release_tree_lock(child->tree_lock);
    // Cleared so that release_child, or another call here, does not release the same lock twice.
    child->tree_lock = nullptr;
    return true;
}

// Frees the child, so the pointer must not be used again. Closing the process handle does not
// itself end the process.
void release_child(ChildProcess* child)
{
    if (child == nullptr) return;
    close_handle(child->process);
    close_handle(child->job);
    release_tree_lock(child->tree_lock); // after the job: whatever it held has ended
    delete child;
}

// Returns the number of bytes read, 0 when the timeout passes without data, and -1 at the end of
// the pipe or on an error. A negative timeout blocks until something arrives.
std::ptrdiff_t read_child_pipe(ChildPipe* pipe, char* buffer, std::size_t size, int timeout_ms)
{
    if (pipe == nullptr || pipe->read_end == nullptr) return -1;
    // Capped at 1,073,741,824 bytes so that the size fits a DWORD; a larger buffer is simply not
    // filled in one call.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (timeout_ms >= 0) {
        // Anonymous pipes have no overlapped reads: look before reading, so the call never blocks.
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
        for (;;) {
            DWORD available = 0;
            // Fails once all write ends are closed and the remaining data has been read, which is
            // the normal end.
            if (!PeekNamedPipe(pipe->read_end, nullptr, 0, nullptr, &available, nullptr)) return -1;
            if (available > 0) break;
            // Checked after the look for data, so a timeout of 0 still returns bytes that are
            // already waiting.
            if (GetTickCount64() >= deadline) return 0;
            Sleep(1);
        }
    }
    DWORD got = 0;
    // ReadFile returns what is there, up to wanted, rather than waiting to fill the buffer.
    if (!ReadFile(pipe->read_end, buffer, wanted, &got, nullptr) || got == 0) return -1;
    return static_cast<std::ptrdiff_t>(got);
}

void close_child_pipe(ChildPipe* pipe)
{
    if (pipe == nullptr) return;
    close_handle(pipe->read_end);
    delete pipe;
}
