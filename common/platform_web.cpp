// A web page's side of the end requests, the start-up failure report and the busy wait: a page
// sends no termination requests (closing it ends the program with it), has no display to ask
// about, and shows the program's error lines itself; its busy waits are slept through, and its
// spinning loops held to the display's pace.

#include "pacing.h"
#include "end_request.h"
#include "startup_failure.h"

#include <allegro.h>

// Nothing asks a program on a page to end but the player's keys.
void install_end_request_handlers(const char *)
{
}

// The page is the display.
std::string display_problem()
{
    return "";
}

// The page shows the line from stderr.
void show_startup_failure(const std::string &)
{
}

// Sleeps on the page until the wait is about to end.
void spend_waiting_time(std::chrono::nanoseconds left)
{
    web_wait_precisely(std::chrono::duration<double, std::milli>(left).count());
}

// Waits for the page's next animation frame.
void pace_to_display()
{
    web_wait_for_display();
}
