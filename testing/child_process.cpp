// The fork of a test's child process, its standard files and its tie to the test's life.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_clock.h"

namespace {

// In a child just forked: asks for a termination request when the test that started it dies
// (a test stopped by its time limit, say), so that no server or program outlives it.
void end_with_parent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        raise(SIGTERM);
}

} // namespace

// Forks, ties the child to the test, sets its standard files and runs exec.
pid_t start_child(int err_fd, const std::function<void()> &exec)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        end_with_parent(parent);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(err_fd >= 0 ? err_fd : devnull, 2);
        if (err_fd > 2)
            close(err_fd);
        if (devnull > 2)
            close(devnull);
        signal(SIGPIPE, SIG_DFL); // the test ignores it; the child starts as a program does
        exec();
        _exit(127);
    }
    return pid;
}

// Polls for the child's end until the time limit, reaping it.
static bool reaped_within(pid_t pid, int timeout_ms)
{
    return wait_until(
        [pid] {
            int status;
            return waitpid(pid, &status, WNOHANG) != 0; // ended and reaped, or no such child
        },
        timeout_ms);
}

// Signals the child, then kills it if it does not end in time, and reaps it.
bool end_child(pid_t pid, int signal_number, int grace_ms)
{
    kill(pid, signal_number);
    kill(pid, SIGCONT);
    if (reaped_within(pid, grace_ms))
        return true;
    kill(pid, SIGKILL);
    reaped_within(pid, grace_ms);
    return false;
}
