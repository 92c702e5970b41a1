#include "startup_failure.h"

#include <X11/Xlib.h>
#include <allegro.h>
#include <cstdio>
#include <cstdlib>

std::string (*startup_display_check)() = display_problem;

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

// Prints one line naming the program and why it could not start, then exits with status 1.
void startup_failure(const char *program, const char *reason)
{
    std::string cause = allegro_error;
    if (cause.empty())
        cause = startup_display_check();
    if (!cause.empty())
        std::fprintf(stderr, "%s: %s (%s)\n", program, reason, cause.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", program, reason);
    std::fflush(stderr);
    std::exit(1);
}
