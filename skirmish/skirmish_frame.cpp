#include "skirmish_frame.h"

#include <allegro.h>

#include "skirmish_draw.h"
#include "skirmish_rules.h"
#include "tick_counter.h"

std::atomic<int> logic_time{0};
void (*const logic_timer)() = count_tick<logic_time>;

// Compares the passes due by the tick count with those run, dropping a backlog beyond the limit.
long long passes_owed(int ticks, long long &passes_run)
{
    long long due = static_cast<long long>(ticks) * PASSES_PER_TICK;
    long long owed = due - passes_run;
    if (owed > static_cast<long long>(BACKLOG_LIMIT_TICKS) * PASSES_PER_TICK || owed < 0) {
        passes_run = due - PASSES_PER_TICK;
        owed = PASSES_PER_TICK;
    }
    return owed;
}

// A whole tick owed means the loop is behind (or a tick just began): no rest then.
int rest_before_pass(long long owed)
{
    if (owed == 0)
        return TICK_WAIT_MS;
    if (owed < PASSES_PER_TICK)
        return PASS_SPACING_MS;
    return 0;
}

// The one place where Escape and the end request are tested.
bool leaving(const skirmish_calls &calls)
{
    return key[KEY_ESC] || calls.end_requested();
}

// The first pass of a tick runs at once, the others after a short rest each, so the seven passes
// fill the tick; a loop that falls behind runs its passes back to back until it has caught up. A
// logic step in which the player dies ends the loop at once, before anything is drawn.
frame_end run_frames(BITMAP *buffer, const skirmish_calls &calls)
{
    long long passes_run = 0;
    for (;;) {
        long long owed = passes_owed(calls.ticks->load(), passes_run);
        int pause = rest_before_pass(owed);
        if (pause > 0)
            calls.rest(static_cast<unsigned int>(pause));
        if (owed == 0)
            continue;
        if (leaving(calls))
            return frame_end::left;
        if (!logic_step())
            return frame_end::player_died;
        draw_frame(buffer);
        calls.show(buffer);
        passes_run++;
    }
}

// DEATH_STATUS after the player's death, else the status of leaving.
int exit_status(frame_end end, int request_status)
{
    return end == frame_end::player_died ? DEATH_STATUS : request_status;
}
