#include "program_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace {

// Forks and execs argv with the run's environment and working folder; standard error goes to stderr_path.
pid_t spawn(const std::vector<std::string>& argv, const ProgramRun& run, const std::string& stderr_path)
{
    const pid_t child = fork();
    if (child != 0) return child;
    setpgid(0, 0); // own process group, so a timeout also ends Wine's helpers
    for (const auto& [name, value] : run.env) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    if (!run.working_folder.empty() && chdir(run.working_folder.c_str()) != 0) _exit(126);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    const int out = open("/dev/null", O_WRONLY); // build output would only clutter the test log
    if (out >= 0) dup2(out, 1);
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    execvp(raw[0], raw.data());
    _exit(127);
}

} // namespace

std::string program_under_test()
{
    const char* program = std::getenv("CFT_TEST_PROGRAM");
    return program != nullptr ? program : "";
}

bool runs_under_wine()
{
    const char* runner = std::getenv("CFT_TEST_RUNNER");
    return runner != nullptr && *runner != '\0';
}

std::string make_temp_folder(const char* prefix)
{
    std::mt19937_64 random{std::random_device{}()};
    const auto folder = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

int start_command(const std::vector<std::string>& argv, const ProgramRun& run)
{
    return spawn(argv, run, "/dev/null");
}

ProgramResult wait_command(int pid, int timeout_seconds)
{
    ProgramResult result;
    if (pid < 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

ProgramResult run_program(const ProgramRun& run)
{
    std::vector<std::string> argv;
    if (runs_under_wine()) argv.push_back(std::getenv("CFT_TEST_RUNNER"));
    argv.push_back(run.program.empty() ? program_under_test() : run.program);
    argv.insert(argv.end(), run.args.begin(), run.args.end());

    const std::string folder = make_temp_folder("cft-run-");
    const std::string stderr_path = folder + "/stderr.txt";
    ProgramResult result = wait_command(spawn(argv, run, stderr_path), run.timeout_seconds);
    std::ifstream in(stderr_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result.stderr_text = text.str();
    std::filesystem::remove_all(folder);
    return result;
}
