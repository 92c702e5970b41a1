#pragma once
// The turret-defence frame: the tick counter and the close flag the other threads write, and the
// loop of passes over calls the program gives: every pending logic tick, then one frame.

#include <atomic>
#include <functional>

struct BITMAP;

// The logic timer's period in timer units: one tick every 27.94 ms, about 35.8 a second.
const long LOGIC_PERIOD = 33333;

// Logic ticks counted by the timer; only logic_timer changes it.
extern std::atomic<int> logic_time;
// The timer callback: adds 1 to logic_time.
extern void (*const logic_timer)();

// 1 once the window's close button was pressed; only close_callback changes it.
extern std::atomic<int> close_game;

// The close-button callback: stores 1 in close_game.
void close_callback();

// What the loop reads and calls from outside.
struct turret_calls {
    std::atomic<int> *ticks;                 // the tick counter the timer adds to
    std::function<void()> read_keys;         // brings key[] up to date, first in every tick
    std::function<bool()> end_requested;     // true once a termination request came
    std::function<void(BITMAP *)> show;      // copies a finished frame to the display
};

// True when the loop must end: Escape held, the close button pressed or an end requested.
bool leaving(const turret_calls &calls);

// Draws one frame into buffer, has show copy it out, then clears buffer to black.
void draw_screen(BITMAP *buffer, const std::function<void(BITMAP *)> &show);

// Runs passes until leaving says so, tested at the top of each pass. A pass runs every tick
// counted and not yet run, however many piled up, then draws one frame, also when no tick
// passed. Never sleeps.
void run_frames(BITMAP *buffer, const turret_calls &calls);
