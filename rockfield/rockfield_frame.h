#pragma once
// The rock-field frame: the tick counter, the catch-up of pending field steps, the passes that draw
// and show the field, and after each hit the message, the pause and a new field.

#include <atomic>
#include <functional>

struct BITMAP;

// The timer period of a field step, in timer units: a tick every 27.94 ms.
const long TICK_PERIOD = 33333;

// The most steps one pass of the main loop runs; ticks pending beyond them are dropped.
const int MAX_STEPS_PER_PASS = 256;

// How long the game stands still after a hit, in milliseconds.
const long long HIT_PAUSE_MS = 3000;

// The longest single rest within the hit pause, so that a termination request is seen soon.
const unsigned int HIT_PAUSE_SLICE_MS = 20;

// Field steps counted by the timer and not yet run; never reset, not even for a new field.
extern std::atomic<int> ticks;

// The timer callback: one more field step to run.
extern void (*const upd_timer)();

// What the frame asks of the machine around it.
struct rockfield_calls {
    std::atomic<int> *ticks = nullptr;       // the counter the tick timer adds to
    std::function<long long()> now;          // a monotonic clock in milliseconds
    std::function<void(unsigned int)> rest;  // sleeps about the given milliseconds
    std::function<void(BITMAP *)> show;      // copies a finished frame to the display
    std::function<bool()> end_requested;     // true once a termination request came
    std::function<void()> start_timer;       // starts the tick timer for a new field
    std::function<void()> stop_timer;        // stops the tick timer after a hit
};

// How a catch-up ended.
enum class catch_up_end { caught_up, hit, leave };

// While ticks are pending: takes one and runs a field step. Stops when Escape is held or a
// termination request came (tested before each step), when a step reports the hit, or after
// MAX_STEPS_PER_PASS steps, dropping the ticks still pending.
catch_up_end catch_up(const rockfield_calls &calls);

// Stands still for HIT_PAUSE_MS by the clock, resting at most HIT_PAUSE_SLICE_MS at a time, so
// that a rest that oversleeps does not lengthen the pause; ends early only on a termination
// request, not on Escape.
void hit_pause(const rockfield_calls &calls);

// Plays field after field until Escape or a termination request, both tested at the top of every
// pass and within a catch-up. A pass runs the pending steps, then draws the field over the trails
// in the back buffer and shows it. After a hit: the message straight on the display, the pause,
// the timer stopped, the back buffer cleared, a new field and its timer; the ticks counted
// meanwhile stay pending.
void run_frames(BITMAP *back, BITMAP *display, const rockfield_calls &calls);
