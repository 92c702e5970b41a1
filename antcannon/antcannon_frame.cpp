#include "antcannon_frame.h"

#include <allegro.h>

#include "antcannon_draw.h"
#include "antcannon_rules.h"
#include "tick_counter.h"

std::atomic<int> ticks{0};
void (*const timer)() = count_tick<ticks>;

// True while Escape is held or once an end has been requested.
static bool leaving(const antcannon_calls &calls)
{
    return key[KEY_ESC] || calls.end_requested();
}

// Works off the pending ticks one by one; ticks that arrive meanwhile are worked off too, and
// once the scene is being left the remaining ticks still are.
void work_off_ticks(scene_state &s, const antcannon_calls &calls)
{
    while (calls.ticks->load() > 0) {
        if (leaving(calls))
            s.running = false;
        logic_step(s);
        calls.ticks->fetch_sub(1);
    }
}

// Rests in short steps until a tick is pending or an end is requested.
static void wait_for_tick(const antcannon_calls &calls)
{
    while (calls.ticks->load() <= 0 && !calls.end_requested())
        calls.rest(TICK_WAIT_REST_MS);
}

// The pass that sees Escape is still shown, and the loop still waits for a tick before it ends.
// The ant is drawn in the leg picture of its pass; a switch counted there shows in the next one.
void run_frames(BITMAP *bmp, const antcannon_calls &calls)
{
    scene_state s;
    while (s.running && !calls.end_requested()) {
        work_off_ticks(s, calls);
        draw_scene(bmp, s);
        count_pass(s);
        calls.show(bmp);
        wait_for_tick(calls);
    }
}
