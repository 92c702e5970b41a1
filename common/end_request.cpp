#include "end_request.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The signal of the first termination request, or 0. Lock-free, so the handler may store it.
std::atomic<int> requested_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

// The line printed when the display goes away, made once at installation.
char lost_display_line[256];
size_t lost_display_length = 0;

// Notes the first termination request; touches nothing else.
extern "C" void note_end_request(int signal_number)
{
    int none = 0;
    requested_signal.compare_exchange_strong(none, signal_number);
}

// Xlib calls this, on whichever thread found it, when the X connection is gone. It must not return
// (Xlib would call exit(), running the library's exit handling while another thread draws), so it
// writes its line and ends the process at once.
int lost_display(Display *)
{
    ssize_t written = write(STDERR_FILENO, lost_display_line, lost_display_length);
    (void)written;
    _exit(1);
}

// Marks every System V shared-memory segment this process made (the library's picture of the
// window, shared with the X server) to go when its last user detaches. Both already hold it, so
// nothing changes while the program runs, but the segment no longer outlives a program that is
// killed or loses its display.
void release_shared_memory_at_exit()
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // the column names
    const long self = static_cast<long>(getpid());
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key, shmid, perms, size, cpid;
        if (fields >> key >> shmid >> perms >> size >> cpid && cpid == self)
            shmctl(static_cast<int>(shmid), IPC_RMID, nullptr);
    }
}

} // namespace

// Installs the request handlers and the lost-display handler.
void install_end_request_handlers(const char *program)
{
    const char *tail = ": lost the connection to the display\n";
    size_t room = sizeof lost_display_line - std::strlen(tail) - 1;
    size_t name_length = std::min(std::strlen(program), room);
    std::memcpy(lost_display_line, program, name_length);
    std::strcpy(lost_display_line + name_length, tail);
    lost_display_length = std::strlen(lost_display_line);

    struct sigaction request {};
    request.sa_handler = note_end_request;
    sigemptyset(&request.sa_mask);
    request.sa_flags = SA_RESTART;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal_number, &request, nullptr);

    // A write to a closed display connection then fails with an error that Xlib reports to
    // lost_display, instead of killing the program with SIGPIPE.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    XSetIOErrorHandler(lost_display);
    release_shared_memory_at_exit();
}

// True once a termination request has come.
bool end_requested()
{
    return requested_signal.load() != 0;
}

// 128 plus the requesting signal, or 0.
int end_request_status()
{
    int signal_number = requested_signal.load();
    return signal_number != 0 ? SIGNAL_STATUS_BASE + signal_number : 0;
}
