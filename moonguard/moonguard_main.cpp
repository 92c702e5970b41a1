// The moon-guard program: start-up, then the title, the paced play loop and the game-over screen
// on the real window. ARCADE_PROGRAM names the program, which also chooses the angles its
// meteors come from.

#include <allegro.h>

#include <ctime>

#include "arcade_random.h"
#include "pacing.h"
#include "end_request.h"
#include "moonguard_frame.h"
#include "moonguard_rules.h"
#include "startup_failure.h"

const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;

BITMAP *buffer = nullptr;

// Starts Allegro, the window and the back buffer, or reports why not and exits with status 1.
static void start_up()
{
    if (allegro_init() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot start Allegro");
    if (install_keyboard() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the keyboard");
    install_mouse();
    if (install_timer() != 0)
        startup_failure(ARCADE_PROGRAM, "cannot install the timer");
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0)
        startup_failure(ARCADE_PROGRAM, "cannot open a 640x480 window");
    arcade_srand(static_cast<unsigned int>(std::time(nullptr)));
    buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!buffer)
        startup_failure(ARCADE_PROGRAM, "cannot create the back buffer");
    clear_to_color(buffer, makecol(0, 0, 0)); // a new bitmap's content is unset
    install_end_request_handlers(ARCADE_PROGRAM);
}

// Copies a finished play frame to the window.
static void show_frame(BITMAP *frame)
{
    blit(frame, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

// Brings Allegro's key array up to date from the keyboard.
static void read_keyboard()
{
    poll_keyboard();
}

// The monotonic clock the frame wait runs on.
static frame_clock::time_point clock_now()
{
    return frame_clock::now();
}

// Runs the title, play and game-over screens on the window; ends with 0 after Escape, or with
// 128 plus the signal after a termination request.
int main()
{
    start_up();
    set_spawn_angles_for(ARCADE_PROGRAM);
    moonguard_calls calls{read_keyboard, clock_now, end_requested, show_frame, spend_waiting_time};
    run_frames(buffer, screen, calls);
    destroy_bitmap(buffer);
    return end_request_status();
}
END_OF_MAIN()
