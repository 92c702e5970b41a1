// The private Xvfb server: started on a display it picks, connected to, and stopped or killed.
#include "x_server.h"

#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

#include "child_process.h"
#include "test_clock.h"
#include "x_answer.h"

namespace {

const int SERVER_START_MS = 30000;
const int SERVER_STOP_MS = 5000; // the time the server has to end on a signal before it is killed

// Reads the display number that Xvfb writes to its -displayfd pipe, within the time limit.
std::string read_display_number(int fd)
{
    std::string text;
    const double end = now_ms() + SERVER_START_MS;
    fcntl(fd, F_SETFL, O_NONBLOCK);
    while (now_ms() < end) {
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n == 1) {
            if (c == '\n')
                return text;
            text += c;
        } else if (n == 0) {
            break;
        } else {
            pause_ms(10);
        }
    }
    return text;
}

} // namespace

// Starts Xvfb on a display it picks itself and opens a connection to it.
PrivateX::PrivateX()
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = start_child(-1, [&] {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
    });
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        throw std::runtime_error("fork failed");
    }
    std::string number = read_display_number(fds[0]);
    close(fds[0]);
    if (number.empty())
        abandon("Xvfb did not start within " + std::to_string(SERVER_START_MS) + " ms");
    name_ = ":" + number;
    bool answered = true;
    wait_until(
        [&] {
            AnswerTimer timer(-1, pid_); // a server that never answers is killed, which ends the wait
            dpy_ = XOpenDisplay(name_.c_str());
            answered = !timer.ran_out();
            return dpy_ != nullptr || !answered;
        },
        SERVER_START_MS);
    if (!answered)
        abandon("the X server " + name_ + " did not answer a connection within " + std::to_string(x_answer_ms()) +
                " ms, and was killed");
    if (!dpy_)
        abandon("cannot open the private display " + name_);
    survive_connection_loss(dpy_);
    int ev, err, major, minor;
    bool xtest = false;
    try {
        xtest = x_answer(dpy_, "its XTest extension", [&] { return XTestQueryExtension(dpy_, &ev, &err, &major, &minor); });
    } catch (const std::runtime_error &e) {
        abandon(e.what());
    }
    if (!xtest)
        abandon("the private display has no XTest extension");
}

// Stops a server that could not be made ready, so that none is left running, and throws.
void PrivateX::abandon(const std::string &why)
{
    close_display();
    stop_server();
    throw std::runtime_error(why);
}

// Closes the connection and stops the server.
PrivateX::~PrivateX()
{
    close_display();
    stop_server();
}

// Closes the test's own connection, then kills the server at once, as a crashing display server
// goes, and reaps it.
void PrivateX::kill_server()
{
    close_display();
    if (pid_ > 0) {
        end_child(pid_, SIGKILL, SERVER_STOP_MS);
        pid_ = -1;
    }
}

// Asks the server to stop and reaps it.
void PrivateX::stop_server()
{
    if (pid_ > 0) {
        end_child(pid_, SIGTERM, SERVER_STOP_MS);
        pid_ = -1;
    }
}

// Closes the test's connection to the server; a server that does not answer the close in time has
// the connection cut, and the close then ends at once.
void PrivateX::close_display()
{
    if (dpy_) {
        {
            AnswerTimer timer(ConnectionNumber(dpy_), -1);
            XCloseDisplay(dpy_);
        }
        forget_display(dpy_);
        dpy_ = nullptr;
    }
}
