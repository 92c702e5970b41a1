#include "startup_failure.h"

#include <allegro.h>
#include <cstdio>
#include <cstdlib>

std::string (*startup_display_check)() = display_problem;
void (*startup_failure_shown)(const std::string &line) = show_startup_failure;

// Writes one line naming the program and why it could not start, shows it, and exits with status 1.
void startup_failure(const char *program, const char *reason)
{
    std::string cause = allegro_error;
    if (cause.empty())
        cause = startup_display_check();
    std::string line = std::string(program) + ": " + reason;
    if (!cause.empty())
        line += " (" + cause + ")";
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    startup_failure_shown(line);
    std::exit(1);
}
