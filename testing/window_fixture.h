#pragma once
// The GoogleTest side of the real-window tests: the fixture that runs a program in a private X
// server, and the expectations every program shares (its start without a display, its end on a
// termination request and on the loss of its display).

// gtest comes before the X headers, whose macros None and Bool would break it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game_process.h"
#include "synthetic_input.h"
#include "test_clock.h"
#include "window_pixels.h"
#include "x_server.h"

// The base of a real-window test fixture: a private X server, the program under test started in
// it by start(), and the program's 640x480 window. A program still running at the end is stopped,
// and the test fails when it had to be killed.
class GameWindowTest {
protected:
    PrivateX x;
    Window win = None;

    // Stops a program still running, failing the test when it had to be killed.
    ~GameWindowTest();

    // Starts the program and waits for its window; fails the test (fatally) when no window
    // appears or the program ends first. Input sent at once may be missed.
    void launch(const std::string &path);
    // Starts the program as launch() does, then waits for input to settle.
    void start(const std::string &path);
    // The same, then places the pointer at (pointer_x, pointer_y) in the window.
    void start(const std::string &path, int pointer_x, int pointer_y);
    // The running program; only after launch() or start().
    GameProcess &game() { return *process_; }
    // Grabs the window until the picture passes ok or time runs out; returns the last picture.
    WindowShot wait_for(const std::function<bool(const WindowShot &)> &ok, int timeout_ms = 20000);
    // Holds Escape until the program ends, and expects it to have ended by itself with status 0.
    void end_with_escape(int timeout_ms = 15000);

private:
    // Stops the program started last, if it still runs; fails the test when it had to be killed.
    void stop_program();

    std::unique_ptr<GameProcess> process_;
};

// Starts the program with no display and expects it to print exactly one line on stderr, starting
// with its own name, and to exit with status 1 rather than crash.
void expect_startup_report_without_display(const std::string &path);

// Sends the running program the signal and expects it to end by itself within timeout_ms, with
// status 128 plus the signal's number, leaving no shared-memory segment behind.
void expect_clean_end_on_signal(GameProcess &game, int signal_number, int timeout_ms = 2000);

// Kills the private X server under the running program and expects the program to end within a few
// seconds with status 1 and the one line "<name>: lost the connection to the display".
void expect_clean_end_on_lost_display(PrivateX &x, GameProcess &game, const std::string &name);
