#pragma once

// How a program ends when something outside it ends it.
//
// A termination request (SIGINT, SIGTERM or SIGHUP) only notes the signal: the game's loop sees it
// at its next test and leaves through the normal shut-down, so the library's own exit handling
// closes the window and frees what it holds. Losing the display ends the program at once.

// The exit status that the shell gives a program ended by a signal: 128 plus its number.
constexpr int SIGNAL_STATUS_BASE = 128;

// Makes SIGINT, SIGTERM and SIGHUP only note the request, and makes the loss of the X connection
// print "<program>: lost the connection to the display" and end the program with status 1.
// The shared memory that the window's picture lives in is marked to go with the program, however
// it ends. Call it after the library's start-up and graphics mode, which install handlers and make
// that memory.
void install_end_request_handlers(const char *program);

// True once a termination request has come.
bool end_requested();

// The status to end with after a termination request (128 plus the signal), or 0 without one.
int end_request_status();
