#pragma once
// The rock-field frame's pacing: one field step per pending tick with a bound per pass, the loop
// of fields, each started anew after a hit, and the pause that follows a hit.

#include <atomic>
#include <functional>

struct BITMAP;

// The timer period of a field step, in timer units: a tick every 27.94 ms.
const long TICK_PERIOD = 33333;

// The most steps one pass of the main loop runs; ticks pending beyond them are dropped.
const int MAX_STEPS_PER_PASS = 256;

// How long the game stands still after a hit, in milliseconds.
const long HIT_PAUSE_MS = 3000;

// The longest single rest within the hit pause, so that a termination request is seen soon.
const long HIT_PAUSE_SLICE_MS = 20;

// How a catch-up ended.
enum class catch_up_end { caught_up, hit, leave };

// While ticks are pending: takes one and runs a step. Stops when Escape is held or the player's
// session asks the program to end (before a step), when a step reports the hit, or after
// MAX_STEPS_PER_PASS steps, dropping the ticks still pending.
catch_up_end catch_up(std::atomic<int> &pending, const std::function<bool()> &step,
                      const std::function<bool()> &end_asked = nullptr);

// The frame's own work, called by play_fields.
struct field_calls {
    std::function<void()> start_field;   // builds a new field, then starts the tick timer
    std::function<bool()> step;          // one field step; false when the craft was hit
    std::function<void()> stop_timer;    // stops the tick timer after a hit
    std::function<void(BITMAP *)> show;  // draws the field into the back buffer and shows it
    std::function<bool()> end_asked = nullptr; // true once a termination request came
};

// Plays field after field until Escape or a termination request, both tested at the top of every
// pass and within a catch-up. A pass runs the pending steps, then shows a frame. After a hit the
// timer stops, the back buffer is cleared and a new field starts; the ticks counted meanwhile stay
// pending.
void play_fields(std::atomic<int> &ticks, BITMAP *back, const field_calls &calls);

// What the hit pause needs of the machine.
struct pause_calls {
    std::function<long long()> now_ms;  // a monotonic clock in milliseconds
    std::function<void(long)> rest;     // sleeps about the given milliseconds
    std::function<bool()> end_asked;    // true once a termination request came
};

// Stands still for HIT_PAUSE_MS by the clock, resting at most HIT_PAUSE_SLICE_MS at a time, so
// that a rest that oversleeps does not lengthen the pause; ends early only on a termination
// request.
void hit_pause(const pause_calls &calls);
