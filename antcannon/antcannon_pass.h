#pragma once
// The scene's main loop: one pass works off the pending ticks' logic and draws the frame; the loop
// shows each frame and waits for the next tick.

#include <functional>

struct BITMAP;
struct scene_state;

// The rest, in milliseconds, of each step of the wait for the next tick.
const unsigned int TICK_WAIT_REST_MS = 1;

// Works off the pending ticks, then draws the frame into bmp: background, barrel, ant, the pass
// counted for the legs, and the mouse cross over everything.
void scene_pass(BITMAP *bmp, scene_state &s);

// What the loop needs from the program around it.
struct scene_calls {
    std::function<void(BITMAP *)> show;     // copies the drawn frame to the screen
    std::function<void(unsigned int)> rest; // sleeps for the given number of milliseconds
    std::function<bool()> end_requested;    // true once the program has been asked to end
};

// Runs passes from a fresh state until Escape has been seen or an end is requested, both tested
// at the top of each pass: each pass is drawn into bmp and shown, then the loop rests until a tick
// is pending (or an end is requested).
void run_scene(BITMAP *bmp, const scene_calls &calls);
