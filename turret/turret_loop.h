#pragma once
// The turret-defence frame's loop: every pending logic tick, then one frame, pass after pass.

#include <atomic>
#include <functional>

// The logic timer's period in timer units: one tick every 27.94 ms, about 35.8 a second.
const long LOGIC_PERIOD = 33333;

// What the loop calls and reads; the program passes do_logic and its draw_screen.
struct laco_jogo {
    const std::atomic<int> *logic_time;   // counted by the timer
    const std::atomic<int> *close_game;   // set by the close button
    std::function<bool()> end_requested;  // a termination request came
    std::function<void()> logic;          // one logic tick
    std::function<void()> draw;           // draws and shows one frame
};

// Runs passes until Escape is held, the close button was pressed or an end was requested, each
// tested at the top of a pass. A pass runs every tick counted and not yet run, however many piled
// up, then draws one frame, also when no tick passed. Never sleeps.
void roda_jogo(const laco_jogo &laco);
