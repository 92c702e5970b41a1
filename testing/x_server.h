#pragma once
// A private X server for one real-window test: Xvfb on a display it picks itself.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

// A private Xvfb server on a free display (24-bit, 1024x768), stopped when the object goes.
// The constructor throws std::runtime_error when no server can be made ready. The test's exchanges
// on display() are bounded in time (x_answer.h): when the server stops answering, they throw.
class PrivateX {
public:
    // Starts the server and connects to it.
    PrivateX();
    // Closes the connection and stops the server.
    ~PrivateX();
    PrivateX(const PrivateX &) = delete;
    PrivateX &operator=(const PrivateX &) = delete;

    // The display name, such as ":3".
    const std::string &name() const { return name_; }
    // The test's own connection to the server.
    Display *display() const { return dpy_; }
    // The server's process id, or -1 once it is stopped.
    pid_t server_pid() const { return pid_; }
    // Closes the test's connection and kills the server at once (SIGKILL), as when a display
    // server dies under its programs; display() is then null.
    void kill_server();

private:
    // Asks the server to stop (SIGTERM), waits a few seconds for it, then kills it.
    void stop_server();
    // Closes the test's connection, if open.
    void close_display();
    // Stops a server that could not be made ready and throws the reason.
    [[noreturn]] void abandon(const std::string &why);

    pid_t pid_ = -1;
    std::string name_;
    Display *dpy_ = nullptr;
};
