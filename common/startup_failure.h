#pragma once

#include <string>

// Shows "<program>: <reason>", adding Allegro's own error text when it has one, or else the
// display's problem when no display answers, and ends the program with status 1. The line goes to
// stderr; on Windows, where a program started from the desktop has no terminal, it is also shown
// in a message box.
[[noreturn]] void startup_failure(const char *program, const char *reason);

// Why no X display can be reached: "no display: DISPLAY is not set", "no display: cannot open
// display <name>", or an empty string when the display answers (always, on Windows).
std::string display_problem();

// Shows the line of a start-up failure to a player with no terminal: a message box on Windows,
// nothing elsewhere.
void show_startup_failure(const std::string &line);

// The check startup_failure asks for the display's problem, and the way it shows its line to the
// player: display_problem and show_startup_failure unless a test sets others.
extern std::string (*startup_display_check)();
extern void (*startup_failure_shown)(const std::string &line);
