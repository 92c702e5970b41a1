// The program under test as a child process, what it leaves behind, and the termination requests.
#include "game_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "child_process.h"
#include "test_clock.h"

// The three requests, with the status a program ends with on each.
const TerminationSignal TERMINATION_SIGNALS[3] = {
    {SIGINT, "SIGINT", 130},
    {SIGTERM, "SIGTERM", 143},
    {SIGHUP, "SIGHUP", 129},
};

// Prints the request's name.
std::ostream &operator<<(std::ostream &os, const TerminationSignal &s)
{
    return os << s.name;
}

// Starts the program itself.
GameProcess::GameProcess(const std::string &path, const std::string &display)
    : GameProcess(path, display, Launcher{})
{
}

// Starts the program (through the launcher, if it has a command) with stdin from /dev/null and
// stderr kept in a temporary file, which is unlinked at once so that nothing stays behind even when
// the test itself is killed.
GameProcess::GameProcess(const std::string &path, const std::string &display, const Launcher &launcher)
    : path_(path)
{
    std::vector<std::string> args = launcher.command;
    args.push_back(path);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    char tmpl[] = "/tmp/game-stderr-XXXXXX";
    err_fd_ = mkstemp(tmpl);
    if (err_fd_ < 0)
        throw std::runtime_error("mkstemp failed");
    unlink(tmpl);
    pid_ = start_child(err_fd_, [&] {
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        for (const auto &[name, value] : launcher.environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (launcher.command.empty())
            execv(argv[0], argv.data()); // the program's own file, as given
        else
            execvp(argv[0], argv.data()); // a launcher may be found on the PATH
    });
    if (pid_ < 0) {
        close(err_fd_);
        throw std::runtime_error("fork failed");
    }
}

// Stops the program if it still runs, and closes its stderr file.
GameProcess::~GameProcess()
{
    stop();
    close(err_fd_);
}

// Sends a termination request, then a kill to a program that ignores it.
StopOutcome GameProcess::stop()
{
    if (!running())
        return StopOutcome::already_ended;
    kill(pid_, SIGTERM);
    if (wait_exit(TERMINATION_MS))
        return StopOutcome::ended_on_request;
    kill(pid_, SIGKILL);
    wait_exit(TERMINATION_MS);
    return StopOutcome::killed;
}

// Sends the program a signal.
void GameProcess::send_signal(int signal_number)
{
    kill(pid_, signal_number);
}

// The signal that ended the program.
int GameProcess::term_signal() const
{
    return WTERMSIG(status_);
}

// Polls for the program's end until the time limit.
bool GameProcess::wait_exit(int timeout_ms)
{
    return wait_until([this] { return !running(); }, timeout_ms);
}

// True while the program has not ended; reaps it once it has.
bool GameProcess::running()
{
    if (ended_)
        return false;
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        status_ = status;
        ended_ = true;
        return false;
    }
    return r == 0;
}

// True when the program ended through exit or a return from main.
bool GameProcess::exited_normally() const
{
    return ended_ && WIFEXITED(status_);
}

// The program's exit code.
int GameProcess::exit_code() const
{
    return WEXITSTATUS(status_);
}

// True when a signal ended the program.
bool GameProcess::signalled() const
{
    return ended_ && WIFSIGNALED(status_);
}

// Reads what the program wrote on stderr.
std::string GameProcess::error_output() const
{
    std::string text;
    char chunk[4096];
    off_t at = 0;
    ssize_t n;
    while ((n = pread(err_fd_, chunk, sizeof chunk, at)) > 0) {
        text.append(chunk, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

// The part of the path after its last slash.
std::string program_name(const std::string &path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// Counts the System V shared-memory segments that still exist and were made by the process.
int shared_memory_segments_of(pid_t pid)
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // the column names
    int n = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key, shmid, perms, size, cpid;
        if (fields >> key >> shmid >> perms >> size >> cpid && cpid == pid)
            n++;
    }
    return n;
}
