#pragma once
// The monotonic clock of the real-window tests, and waiting on it: a test times what the window
// shows by this clock, and waits for a condition rather than for a fixed time.

#include <functional>

// Seconds on a monotonic clock, from an arbitrary fixed point.
double now_s();

// Milliseconds on the same clock.
double now_ms();

// Seconds passed since an earlier reading of now_s().
double seconds_since(double start_s);

// Sleeps for the given number of milliseconds.
void pause_ms(int ms);

// Polls cond every 20 ms until it holds or timeout_ms pass; returns its last value.
bool wait_until(const std::function<bool()> &cond, int timeout_ms);
