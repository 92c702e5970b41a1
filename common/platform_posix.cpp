// Linux's side of the end requests and the start-up failure report: POSIX signals, the X
// connection and the System V memory of the window's picture.

#include "pacing.h"
#include "end_request.h"
#include "startup_failure.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The line printed when the display goes away, made once at installation.
char lost_display_line[256];
size_t lost_display_length = 0;

// Notes a termination request as 128 plus its signal; touches nothing else.
extern "C" void note_signal(int signal_number)
{
    note_end_request(SIGNAL_STATUS_BASE + signal_number);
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
    request.sa_handler = note_signal;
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

// Opens and closes a connection to the display named by DISPLAY, and says why that failed.
std::string display_problem()
{
    const char *name = std::getenv("DISPLAY");
    if (!name || name[0] == '\0')
        return "no display: DISPLAY is not set";
    Display *dpy = XOpenDisplay(name);
    if (!dpy)
        return std::string("no display: cannot open display ") + name;
    XCloseDisplay(dpy);
    return "";
}

// The line on stderr is all a Linux player needs.
void show_startup_failure(const std::string &)
{
}

// The loop spins on its clock for the whole wait.
void spend_waiting_time(std::chrono::nanoseconds)
{
}

// The loop runs as fast as it can.
void pace_to_display()
{
}
