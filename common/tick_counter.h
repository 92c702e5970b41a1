#pragma once
// The tick counter of the timer-paced games. Allegro's timer thread calls count_tick at a fixed
// period, which adds 1 to the game's counter in one indivisible step; the main loop reads the
// counter afresh at every test and takes the ticks it has run off it. A game names its counter and
// its callback as its own code does, for instance:
//
//     std::atomic<int> ticks{0};
//     void (*const upd_timer)() = count_tick<ticks>;
//     start_ticks<ticks>(TICK_PERIOD);

#include <allegro.h>

#include <atomic>

// The timer callback: adds 1 to `counter` and does nothing else.
template <std::atomic<int> &counter>
void count_tick()
{
    counter.fetch_add(1);
}

// Keeps the counter and its callback in memory where the system pages (a no-op elsewhere) and has
// the timer call count_tick every `period` timer units; false when the timer refused.
template <std::atomic<int> &counter>
bool start_ticks(long period)
{
    LOCK_VARIABLE(counter);
    LOCK_FUNCTION(count_tick<counter>);
    return install_int_ex(count_tick<counter>, period) == 0;
}

// Stops the timer's calls of count_tick; the ticks already counted stay.
template <std::atomic<int> &counter>
void stop_ticks()
{
    remove_int(count_tick<counter>);
}
