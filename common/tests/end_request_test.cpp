// The shared handling of termination requests and of a lost display, each case in a child process
// of its own, since the handlers stay installed for the life of a process.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "end_request.h"

namespace {

// Runs body in a child process whose stderr goes to a pipe; returns its wait status and output.
int run_child(const std::function<int()> &body, std::string *err)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // The child sends its stderr into the pipe and leaves through _exit with body's result, so the
    // test program's atexit handlers and buffered output do not run a second time in the copy.
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        _exit(body());
    }
    // The parent closes its own write end: read only sees end of file once every write end is
    // closed, so without this the loop below would never end.
    close(fds[1]);
    char chunk[256];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
        err->append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // The pipe is drained before waiting, so a child that writes more than the pipe holds cannot
    // block while the parent waits for it.
    waitpid(pid, &status, 0);
    return status;
}

// The signal to raise and the exit status it should give, 128 plus its number: SIGINT (2) gives
// 130.
struct RequestCase {
    int signal_number;
    int status;
};

class EndRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(EndRequest, ARequestOnlyNotesTheSignal)
{
    RequestCase c = GetParam();
    std::string err;
    int status = run_child(
        [&] {
            if (end_requested() || end_request_status() != 0)
                return 10; // nothing noted before a request
            install_end_request_handlers("game");
            if (end_requested())
                return 11;
            errno = EDOM;
            // raise delivers the signal to this thread before it returns, so the handler has
            // already noted 128 plus the signal.
            raise(c.signal_number);
            if (errno != EDOM)
                return 12; // the handler leaves errno alone
            if (!end_requested())
                return 13;
            // A different second signal: the noted status is set only while it is still 0, so
            // after SIGTERM then SIGINT it stays 143.
            raise(c.signal_number == SIGINT ? SIGTERM : SIGINT);
            return end_request_status(); // the first request stands
        },
        &err);
    // A process ended by a signal means the signal took its default action instead of only being
    // noted.
    ASSERT_TRUE(WIFEXITED(status)) << "the process was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(err, "") << "a request prints nothing";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndRequest,
                         ::testing::Values(RequestCase{SIGINT, 130}, RequestCase{SIGTERM, 143},
                                           RequestCase{SIGHUP, 129}));

TEST(EndRequestHandlers, AClosedPipeDoesNotKillTheProgram)
{
    std::string err;
    int status = run_child(
        [] {
            install_end_request_handlers("game");
            // With SIGPIPE ignored, raise returns and the child goes on to exit normally.
            raise(SIGPIPE);
            return end_requested() ? 1 : 0;
        },
        &err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "SIGPIPE is not a termination request";
}

TEST(EndRequestHandlers, ALostDisplayPrintsOneLineAndEndsWithStatusOne)
{
    std::string err;
    int status = run_child(
        [] {
            install_end_request_handlers("rockfield");
            // The handler Xlib would call; it must not come back.
            XIOErrorHandler handler = XSetIOErrorHandler(nullptr);
            if (handler == nullptr)
                return 20;
            handler(nullptr);
            return 21;
        },
        &err);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(err, "rockfield: lost the connection to the display\n");
}

TEST(EndRequestHandlers, SharedMemoryMadeBeforehandGoesWithTheProcess)
{
    std::string err;
    int status = run_child(
        [] {
            // The segment is made and attached before the handlers are installed, as the library's
            // picture would be, so its creator is this process.
            int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
            if (id < 0 || shmat(id, nullptr, 0) == reinterpret_cast<void *>(-1))
                return 30;
            install_end_request_handlers("game");
            struct shmid_ds info;
            if (shmctl(id, IPC_STAT, &info) != 0)
                return 31;
            // The kernel sets SHM_DEST once IPC_RMID marks a segment that is still attached.
            bool marked = (info.shm_perm.mode & SHM_DEST) != 0;
            if (!marked)
                shmctl(id, IPC_RMID, nullptr);
            return marked ? 0 : 32;
        },
        &err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "30: no segment, 31: segment gone early, 32: not marked";
}

} // namespace
