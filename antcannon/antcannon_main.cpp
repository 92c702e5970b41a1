// The ant-and-cannon program: start-up, the scene's frames, shut-down. ARCADE_PROGRAM names the
// program in its start-up failure report.

#include <allegro.h>

#include <ctime>

#include "antcannon_frame.h"
#include "arcade_random.h"
#include "end_request.h"
#include "startup_failure.h"
#include "tick_counter.h"

const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;
const int COLOUR_DEPTH = 32;

BITMAP *buffer = nullptr;

// Copies the back buffer to the screen in one blit.
void swapBuffers()
{
    blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

// Runs the scene on the real tick counter, screen and sleep until Escape or a termination request.
void main_loop()
{
    antcannon_calls calls;
    calls.ticks = &ticks;
    calls.show = [](BITMAP *) { swapBuffers(); };
    calls.rest = rest;
    calls.end_requested = end_requested;
    run_frames(buffer, calls);
}

// Starts Allegro, its services, the window, the back buffer and the tick, or reports why not and
// exits with status 1. Sound is set up but never used; a machine without sound carries on.
static void start_up()
{
    arcade_srand(static_cast<unsigned int>(std::time(nullptr)));
    if (allegro_init() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot start Allegro");
    if (install_timer() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the timer");
    if (install_mouse() < 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the mouse");
    if (install_keyboard() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the keyboard");
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    set_color_depth(COLOUR_DEPTH);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0)
        startup_failure(ARCADE_PROGRAM, "cannot open a 640x480 window");
    clear_bitmap(screen);
    buffer = create_bitmap(SCREEN_W, SCREEN_H);
    if (!buffer)
        startup_failure(ARCADE_PROGRAM, "cannot create the back buffer");
    if (!start_ticks<ticks>(TICK_PERIOD))
        startup_failure(ARCADE_PROGRAM, "cannot install the tick timer");
    install_end_request_handlers(ARCADE_PROGRAM);
}

// Starts up, runs the scene, and shuts down in order: the tick, the back buffer, Allegro. Ends with
// 0 after Escape, or with 128 plus the signal after a termination request.
int main(int, char **)
{
    start_up();
    main_loop();
    stop_ticks<ticks>();
    destroy_bitmap(buffer);
    allegro_exit();
    return end_request_status();
}
END_OF_MAIN()
