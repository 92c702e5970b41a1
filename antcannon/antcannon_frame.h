#pragma once
// The scene's frame: the tick counter, and the loop that works off the pending ticks' logic, draws
// and shows each frame and waits for the next tick.

#include <atomic>
#include <functional>

struct BITMAP;
struct scene_state;

// The tick period in Allegro's hardware timer units (about 71.6 ticks a second).
const int TICK_PERIOD = 16666;
// The rest, in milliseconds, of each step of the wait for the next tick.
const unsigned int TICK_WAIT_REST_MS = 1;

// The tick counter: the timer callback adds 1, the loop takes 1 for each logic step.
extern std::atomic<int> ticks;
// The timer callback: adds 1 to ticks and does nothing else.
extern void (*const timer)();

// What the loop needs from the program around it.
struct antcannon_calls {
    std::atomic<int> *ticks = nullptr;      // the tick counter the timer adds to
    std::function<void(BITMAP *)> show;     // copies the drawn frame to the screen
    std::function<void(unsigned int)> rest; // sleeps for the given number of milliseconds
    std::function<bool()> end_requested;    // true once the program has been asked to end
};

// Runs one logic step for every pending tick, taking each tick off the counter; each step first
// notes Escape or an end request by clearing s.running.
void work_off_ticks(scene_state &s, const antcannon_calls &calls);

// Runs passes from a fresh state until Escape has been seen in a logic step or an end is
// requested, both tested at the top of each pass: each pass works off the pending ticks, draws the
// scene into bmp, counts the pass and shows it, then rests until a tick is pending (or an end is
// requested).
void run_frames(BITMAP *bmp, const antcannon_calls &calls);
