// The rock-field frame's pacing: the catch-up of pending ticks, the loop of fields, and the pause
// after a hit.

#include "rockfield_pace.h"

#include <allegro.h>

#include <algorithm>

// True when Escape is held or a termination request came.
static bool leaving(const std::function<bool()> &end_asked)
{
    return key[KEY_ESC] || (end_asked && end_asked());
}

// Runs the pending steps of one pass, at most MAX_STEPS_PER_PASS of them.
catch_up_end catch_up(std::atomic<int> &pending, const std::function<bool()> &step,
                      const std::function<bool()> &end_asked)
{
    for (int done = 0; pending.load() > 0; done++) {
        if (leaving(end_asked))
            return catch_up_end::leave;
        if (done == MAX_STEPS_PER_PASS) {
            pending.exchange(0); // one read-modify-write, like every other change to the count
            break;
        }
        pending.fetch_sub(1);
        if (!step())
            return catch_up_end::hit;
    }
    return catch_up_end::caught_up;
}

// Runs passes of one field until Escape or a termination request (returns false) or a hit
// (returns true).
static bool play_field(std::atomic<int> &ticks, BITMAP *back, const field_calls &calls)
{
    for (;;) {
        if (leaving(calls.end_asked))
            return false;
        switch (catch_up(ticks, calls.step, calls.end_asked)) {
        case catch_up_end::leave:
            return false;
        case catch_up_end::hit:
            return true;
        case catch_up_end::caught_up:
            break;
        }
        calls.show(back);
    }
}

// Starts a field, plays it, and after a hit stops the timer and clears the back buffer for the
// next; returns on Escape or a termination request.
void play_fields(std::atomic<int> &ticks, BITMAP *back, const field_calls &calls)
{
    for (;;) {
        calls.start_field();
        if (!play_field(ticks, back, calls))
            return;
        calls.stop_timer();
        clear_bitmap(back);
    }
}

// Rests in slices until the pause's time has passed by the clock or the program is asked to end.
void hit_pause(const pause_calls &calls)
{
    const long long end = calls.now_ms() + HIT_PAUSE_MS;
    for (;;) {
        if (calls.end_asked())
            return;
        long long left = end - calls.now_ms();
        if (left <= 0)
            return;
        calls.rest(static_cast<long>(std::min<long long>(left, HIT_PAUSE_SLICE_MS)));
    }
}
