// The rock-field frame: the tick counter, the catch-up of pending steps, the passes of a field, and
// the hit with its pause and the new field after it.

#include "rockfield_frame.h"

#include <allegro.h>

#include <algorithm>

#include "rockfield_draw.h"
#include "rockfield_rules.h"
#include "tick_counter.h"

std::atomic<int> ticks{0};
void (*const upd_timer)() = count_tick<ticks>;

// True when Escape is held or a termination request came.
static bool leaving(const rockfield_calls &calls)
{
    return key[KEY_ESC] || calls.end_requested();
}

// Runs the pending steps of one pass, at most MAX_STEPS_PER_PASS of them.
catch_up_end catch_up(const rockfield_calls &calls)
{
    std::atomic<int> &pending = *calls.ticks;
    for (int done = 0; pending.load() > 0; done++) {
        if (leaving(calls))
            return catch_up_end::leave;
        if (done == MAX_STEPS_PER_PASS) {
            pending.exchange(0); // one read-modify-write, like every other change to the count
            break;
        }
        pending.fetch_sub(1);
        if (!logic())
            return catch_up_end::hit;
    }
    return catch_up_end::caught_up;
}

// Rests in slices until the pause's time has passed by the clock or the program is asked to end.
void hit_pause(const rockfield_calls &calls)
{
    const long long end = calls.now() + HIT_PAUSE_MS;
    for (;;) {
        if (calls.end_requested())
            return;
        long long left = end - calls.now();
        if (left <= 0)
            return;
        calls.rest(static_cast<unsigned int>(std::min<long long>(left, HIT_PAUSE_SLICE_MS)));
    }
}

// Builds a new field, then starts the tick timer for it.
static void start_field(const rockfield_calls &calls)
{
    init();
    calls.start_timer();
}

// Runs passes of one field until Escape or a termination request (returns false) or a hit
// (returns true).
static bool play_field(BITMAP *back, const rockfield_calls &calls)
{
    for (;;) {
        if (leaving(calls))
            return false;
        switch (catch_up(calls)) {
        case catch_up_end::leave:
            return false;
        case catch_up_end::hit:
            return true;
        case catch_up_end::caught_up:
            break;
        }
        draw(back);
        calls.show(back);
    }
}

// The hit as the player sees it: the message over the last frame on the display, the pause, then
// the timer stopped and the back buffer cleared for the next field.
static void end_field(BITMAP *back, BITMAP *display, const rockfield_calls &calls)
{
    draw_hit_message(display);
    hit_pause(calls);
    calls.stop_timer();
    clear_bitmap(back);
}

// Starts a field and plays it, and after each hit ends it and starts the next; returns on Escape
// or a termination request.
void run_frames(BITMAP *back, BITMAP *display, const rockfield_calls &calls)
{
    for (;;) {
        start_field(calls);
        if (!play_field(back, calls))
            return;
        end_field(back, display, calls);
    }
}
