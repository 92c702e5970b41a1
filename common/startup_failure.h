#pragma once

#include <string>

// Prints "<program>: <reason>" on stderr, adding Allegro's own error text when it has one, or else
// the display's problem when no display answers, and ends the program with status 1.
[[noreturn]] void startup_failure(const char *program, const char *reason);

// Why no X display can be reached: "no display: DISPLAY is not set", "no display: cannot open
// display <name>", or an empty string when the display answers.
std::string display_problem();

// The check startup_failure asks for the display's problem; display_problem unless a test sets
// another.
extern std::string (*startup_display_check)();
