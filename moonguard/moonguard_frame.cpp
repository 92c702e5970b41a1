#include "moonguard_frame.h"

#include <allegro.h>

#include "moonguard_draw.h"
#include "moonguard_rules.h"

// Polls the given clock until the frame has lasted FRAME_TIME, handing idle the time left each time.
void wait_frame_end(frame_clock::time_point start, const std::function<frame_clock::time_point()> &now,
                    const std::function<void(frame_clock::duration)> &idle)
{
    for (frame_clock::duration spent = now() - start; spent < FRAME_TIME; spent = now() - start)
        idle(FRAME_TIME - spent);
}

// True when the run is to end now: Escape held or a termination request.
static bool leaving(const moonguard_calls &calls)
{
    return key[KEY_ESC] || calls.end_requested();
}

// Shows the title, then reads the keys without pause until Enter, Escape or a request.
bool title_screen(BITMAP *display, const moonguard_calls &calls)
{
    draw_title(display);
    for (;;) {
        calls.read_keys();
        if (leaving(calls))
            return false;
        if (key[KEY_ENTER])
            return true;
    }
}

// Each frame: fresh keys, the leave test, the rules, the picture shown, then the wait from its start.
bool play_frames(BITMAP *buffer, const moonguard_calls &calls)
{
    for (;;) {
        calls.read_keys();
        if (leaving(calls))
            return false;
        frame_clock::time_point start_time = calls.now();
        play_step();
        draw_play(buffer);
        calls.show(buffer);
        clear_to_color(buffer, makecol(0, 0, 0));
        if (gameover)
            return true;
        wait_frame_end(start_time, calls.now, calls.idle);
        loop_num++;
    }
}

// Writes the game-over lines over what the display shows, then reads the keys until Escape or a request.
void game_over_screen(BITMAP *display, const moonguard_calls &calls)
{
    draw_game_over(display);
    do
        calls.read_keys();
    while (!leaving(calls));
}

// The title, then play, then the game-over screen if a meteor reached the earth. Escape on the title
// ends the run before any frame is drawn.
game_end run_frames(BITMAP *buffer, BITMAP *display, const moonguard_calls &calls)
{
    if (!title_screen(display, calls))
        return game_end::title;
    if (!play_frames(buffer, calls))
        return game_end::play;
    game_over_screen(display, calls);
    return game_end::game_over;
}
