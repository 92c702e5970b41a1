// The arena-shooter program: start-up, the paced frames, shut-down.
// ARCADE_PROGRAM names the program; SKIRMISH_OPEN_ARENA is 1 for the open arena, 0 for the walled one.

#include <allegro.h>

#include "end_request.h"
#include "skirmish_frame.h"
#include "skirmish_rules.h"
#include "startup_failure.h"
#include "tick_counter.h"

BITMAP *buffer = nullptr;

// Starts Allegro, input, the timer, the window and the back buffer, or reports why not and exits 1.
static void start_up()
{
    if (allegro_init() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot start Allegro");
    if (install_keyboard() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the keyboard");
    if (install_mouse() < 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the mouse");
    if (install_timer() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the timer");
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0)
        startup_failure(ARCADE_PROGRAM, "cannot open a 640x480 window");
    if (!start_ticks<logic_time>(LOGIC_TIMER_PERIOD))
        startup_failure(ARCADE_PROGRAM, "cannot install the logic timer");
    buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!buffer)
        startup_failure(ARCADE_PROGRAM, "cannot create the back buffer");
    install_end_request_handlers(ARCADE_PROGRAM);
}

// Starts up, builds the opening arena from the unseeded generator, runs the frames on the real
// timer, sleep and screen, then frees the arena and the back buffer. The status is -1 after the
// player's death, 0 after Escape and 128 plus the signal after a termination request.
int main()
{
    start_up();
    set_open_arena(SKIRMISH_OPEN_ARENA != 0);
    start_arena();
    skirmish_calls calls;
    calls.ticks = &logic_time;
    calls.rest = rest;
    calls.show = [](BITMAP *frame) { blit(frame, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H); };
    calls.end_requested = end_requested;
    frame_end end = run_frames(buffer, calls);
    reset_arena();
    destroy_bitmap(buffer);
    return exit_status(end, end_request_status());
}
END_OF_MAIN()
