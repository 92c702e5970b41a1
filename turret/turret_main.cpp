// The turret-defence program: start-up, the frame's loop over the real devices, shut-down.
// ARCADE_PROGRAM names the program in its start-up failure report.

#include <allegro.h>

#include "end_request.h"
#include "pacing.h"
#include "startup_failure.h"
#include "tick_counter.h"
#include "turret_frame.h"
#include "turret_rules.h"

const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;
const int FALLBACK_DEPTH = 32;
const char WINDOW_TITLE[] = "Quillbox 2006-10-28: Tavernel";

BITMAP *buffer = nullptr;

// Starts Allegro, the window, the timer and the back buffer, or reports why not and exits with 1.
static void start_up()
{
    if (allegro_init() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot start Allegro");
    if (install_keyboard() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the keyboard");
    install_mouse(); // installed as the game always has, but never read
    if (install_timer() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the timer");
    int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : FALLBACK_DEPTH);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0)
        startup_failure(ARCADE_PROGRAM, "cannot open a 640x480 window");
    set_window_title(WINDOW_TITLE);
    set_close_button_callback(close_callback);
    if (!start_ticks<logic_time>(LOGIC_PERIOD))
        startup_failure(ARCADE_PROGRAM, "cannot install the logic timer");
    buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!buffer)
        startup_failure(ARCADE_PROGRAM, "cannot create the back buffer");
    clear_to_color(buffer, makecol(0, 0, 0));
    install_end_request_handlers(ARCADE_PROGRAM);
    inicializa_jogo();
}

// Copies a finished frame to the window; the loop never sleeps, so the platform may hold it to
// the display's pace.
static void show_on_screen(BITMAP *frame)
{
    blit(frame, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    pace_to_display();
}

// Starts up, runs the loop until Escape, the close button or a termination request, shuts down.
int main()
{
    start_up();
    run_frames(buffer, turret_calls{&logic_time, poll_keyboard, end_requested, show_on_screen});
    destroy_bitmap(buffer);
    return end_request_status();
}
END_OF_MAIN()
