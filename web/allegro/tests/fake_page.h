#pragma once
// The page as the drivers see it (web_page.h), scripted by a test: a clock in milliseconds that
// moves when the program sleeps, when it works (spend) and by a microsecond at each reading, and
// that reads in steps of clock_step_ms when that is set (as a browser's coarse clock does); input
// events queued for given times, which come in during the sleeps; animation frames 60 times a
// second, or as often as the test sets; timed wake-ups that come late by scripted amounts; pictures put on the canvas in a
// scripted time; and counts of what the drivers did.

#include <string>
#include <vector>

extern "C" {
#include "web_page_names.h"
}

// What one reading of the clock costs, so that a loop watching the clock moves on.
constexpr double CLOCK_READ_MS = 0.001;
// The page's counters of what the program did (WEB_COUNT_...).
constexpr int PAGE_COUNTERS = 3;
// The page's animation frames, unless a test sets fewer (a browser that paints slowly).
constexpr double FRAMES_PER_SECOND = 60.0;

// An input event the page will queue: its time from the start, its kind and values, and what the
// program was doing (FakePage::doing) when it came in.
struct PageEvent {
    double at;
    int kind, a, b;
    std::string came_during;
};

// One sleep the drivers took: when, how long they asked for, what might wake it.
struct PageSleep {
    double from, to, ms;
    bool wake_at_frame, wake_at_input;
};

struct FakePage {
    double start = 0; // the clock when the test began
    double now = 0;
    double clock_step_ms = 0;      // the clock reads in whole steps of this, down; 0: exactly
    std::vector<PageEvent> events; // in time order
    size_t next_to_come = 0;       // the first event not yet come in
    std::vector<int> queue;        // indices of events come in and not yet taken
    std::vector<double> lateness{0.0}; // how late timed wake-ups come, taken in turn
    size_t timed_wakes = 0;
    double stall_ms = 0;           // the next sleep ends this much later: the page froze
    double present_ms = 0;         // what putting a picture on the canvas takes
    double frames_per_second = FRAMES_PER_SECOND;
    std::vector<PageSleep> sleeps;
    long reads_since_sleep = 0;
    int counts[PAGE_COUNTERS] = {}; // by WEB_COUNT_...
    int presents = 0;
    std::vector<unsigned char> canvas; // the canvas's bytes: each picture's rows put there over the last's
    int put_top = -1, put_rows = 0;    // the rows the last picture put there
    double last_present = -1;      // below 0: nothing put on the canvas yet
    std::string doing;             // set by the test before each step of its program

    // Starts afresh at the next whole second after the clock (a frame boundary), nothing queued.
    void reset();
    // Milliseconds since the start.
    double elapsed() const { return now - start; }
    // Queues an event to come at `at` milliseconds from the start.
    void post(double at, int kind, int a, int b = 0);
    // The program works `ms` milliseconds without calling the page.
    void spend(double ms) { now += ms; }
    // The clock at the first animation frame after `t`.
    static double next_frame(double t);
};

extern FakePage page;
