#pragma once

// How a program ends when something outside it asks it to.
//
// A termination request only notes itself: the game's loop sees it at its next test and leaves
// through the normal shut-down, as after Escape, so the library's own exit handling closes the
// window and frees what it holds. On Linux the requests are SIGINT, SIGTERM and SIGHUP, and losing
// the display ends the program at once. On Windows they are Ctrl+C or Ctrl+Break where the program
// has a console, the console's closing, and the end of the user's session.

// The exit status that the shell gives a program ended by a signal: 128 plus its number.
constexpr int SIGNAL_STATUS_BASE = 128;

// The exit status Windows gives a program that Ctrl+C ended (STATUS_CONTROL_C_EXIT).
constexpr int CONTROL_C_EXIT_STATUS = static_cast<int>(0xC000013Au);

// Makes the platform's termination requests only note themselves. On Linux it also makes the loss
// of the X connection print "<program>: lost the connection to the display" and end the program
// with status 1, and marks the shared memory that the window's picture lives in to go with the
// program, however it ends. Call it after the library's start-up and graphics mode, which install
// handlers, make that memory and make the window.
void install_end_request_handlers(const char *program);

// Notes a termination request that the program should end with `status`; the first one stands.
// Safe in a signal handler.
void note_end_request(int status);

// True once a termination request has come.
bool end_requested();

// The status to end with after a termination request (on Linux 128 plus the signal, on Windows
// CONTROL_C_EXIT_STATUS), or 0 without one.
int end_request_status();
