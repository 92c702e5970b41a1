// The rock-field program: start-up, the real clock, timer and screen handed to the frame, and
// shut-down. ARCADE_PROGRAM names the program in its start-up failure report.

#include <allegro.h>

#include <chrono>

#include "end_request.h"
#include "pacing.h"
#include "rockfield_frame.h"
#include "rockfield_rules.h"
#include "startup_failure.h"
#include "tick_counter.h"

const int COLOUR_DEPTH = 16;
const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;

// Starts Allegro, the 16-bit window, keyboard and timer, the back buffer and the handling of
// termination requests, or reports why not and exits with status 1.
static BITMAP *start_up()
{
    if (allegro_init() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot start Allegro");
    set_color_depth(COLOUR_DEPTH);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0)
        startup_failure(ARCADE_PROGRAM, "cannot open a 640x480 window in 16-bit colour");
    if (install_keyboard() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the keyboard");
    if (install_timer() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the timer");
    BITMAP *back = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!back)
        startup_failure(ARCADE_PROGRAM, "cannot create the back buffer");
    clear_bitmap(back); // the library leaves a new bitmap's content unset
    set_field_size(SCREEN_W, SCREEN_H);
    install_end_request_handlers(ARCADE_PROGRAM);
    return back;
}

// Milliseconds on a monotonic clock.
static long long monotonic_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Starts the tick timer for a new field, or reports why not and exits with status 1.
static void start_timer()
{
    if (!start_ticks<ticks>(TICK_PERIOD))
        startup_failure(ARCADE_PROGRAM, "cannot install the tick timer");
}

// Stops the tick timer after a hit.
static void stop_timer()
{
    stop_ticks<ticks>();
}

// Copies a finished frame to the screen; the loop never sleeps, so the platform may hold it to
// the display's pace.
static void show_on_screen(BITMAP *frame)
{
    blit(frame, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    pace_to_display();
}

// Starts up, hands the real counter, clock, rest, screen and timer to the frame, and ends with 0
// after Escape or with 128 plus the signal after a termination request.
int main()
{
    BITMAP *back = start_up();
    rockfield_calls calls;
    calls.ticks = &ticks;
    calls.now = monotonic_ms;
    calls.rest = rest;
    calls.show = show_on_screen;
    calls.end_requested = end_requested;
    calls.start_timer = start_timer;
    calls.stop_timer = stop_timer;
    run_frames(back, screen, calls);
    destroy_bitmap(back);
    return end_request_status();
}
END_OF_MAIN()
