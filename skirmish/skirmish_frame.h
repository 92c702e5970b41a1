#pragma once
// The arena-shooter frame: the logic tick counter the timer adds to, and the loop of passes over
// calls the program gives, paced at seven passes for every tick of the logic timer, spread over the
// tick rather than run back to back. Each pass is one logic step and one frame.

#include <atomic>
#include <functional>

struct BITMAP;

const int LOGIC_TIMER_PERIOD = 33333; // timer units: a tick every 27.94 ms, about 35.8 a second
const int PASSES_PER_TICK = 7;        // about 250.6 passes a second, 3.99 ms a pass
const int BACKLOG_LIMIT_TICKS = 36;   // about one second of ticks
const int PASS_SPACING_MS = 3;        // rest between passes while on schedule, about a seventh of a tick
const int TICK_WAIT_MS = 1;           // rest while no pass is owed, until the next tick

// Logic ticks counted by the timer; only logic_timer changes it.
extern std::atomic<int> logic_time;
// The timer callback: adds 1 to logic_time.
extern void (*const logic_timer)();

// What the loop reads and calls from outside.
struct skirmish_calls {
    std::atomic<int> *ticks;                   // the tick counter the timer adds to
    std::function<void(unsigned int)> rest;    // sleeps about the given milliseconds
    std::function<void(BITMAP *)> show;        // copies a finished frame to the display
    std::function<bool()> end_requested;       // true once a termination request came
};

// How the loop ended: Escape or a termination request, or the player's death in the middle of a
// logic step (after which nothing more was drawn or shown).
enum class frame_end { left, player_died };

// The status the program ends with after the player's death: the C runtime's -1, which the shell
// reads as 255.
const int DEATH_STATUS = -1;

// The status to end the program with: DEATH_STATUS after the player's death, otherwise the status
// of the way it was left (request_status: 0 after Escape, 128 plus the signal after a request).
int exit_status(frame_end end, int request_status);

// The passes owed at this tick count, given the passes run so far. A backlog of more than a second
// is dropped (and a counter that went backwards is taken up afresh) by moving passes_run on, so that
// one tick's passes are owed.
long long passes_owed(int ticks, long long &passes_run);

// The rest in milliseconds before the next step of the loop, with `owed` passes owed: wait for the
// next tick when none is owed, space the passes while fewer than a tick's worth are owed, and none
// while the loop is behind.
int rest_before_pass(long long owed);

// True when the loop must end: Escape held or a termination request came.
bool leaving(const skirmish_calls &calls);

// Runs passes at the fixed pace until leaving says so, tested at the start of each pass, or until
// the player dies. A pass runs one logic step, draws the frame into buffer and has show copy it out.
frame_end run_frames(BITMAP *buffer, const skirmish_calls &calls);
