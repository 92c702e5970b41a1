// The scripted page behind the drivers' calls of web_page.h.

#include "fake_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

FakePage page;

namespace {

// The animation frame the clock `t` falls in.
double frame_of(double t)
{
    return std::floor(t * page.frames_per_second / 1000.0);
}

// Queues the events whose time has come by the clock.
void take_in_events()
{
    while (page.next_to_come < page.events.size() && page.events[page.next_to_come].at <= page.now) {
        page.events[page.next_to_come].came_during = page.doing;
        page.queue.push_back(static_cast<int>(page.next_to_come++));
    }
}

} // namespace

// Starts afresh at the next whole second after the clock, nothing queued.
void FakePage::reset()
{
    double next_second = (std::floor(now / 1000.0) + 1) * 1000.0;
    *this = FakePage();
    start = now = next_second;
}

// Queues an event to come at `at` milliseconds from the start, in time order.
void FakePage::post(double at, int kind, int a, int b)
{
    PageEvent e{start + at, kind, a, b, ""};
    auto place = std::upper_bound(events.begin() + next_to_come, events.end(), e.at,
                                  [](double t, const PageEvent &o) { return t < o.at; });
    events.insert(place, e);
}

// The clock at the first animation frame after `t`.
double FakePage::next_frame(double t)
{
    return (frame_of(t) + 1) * 1000.0 / page.frames_per_second;
}

extern "C" {

// Reads the clock, in its steps, down; the clock moves on by the reading's cost.
double web_page_clock(void)
{
    double t = page.clock_step_ms > 0 ? std::floor(page.now / page.clock_step_ms) * page.clock_step_ms : page.now;
    page.reads_since_sleep++;
    page.now += CLOCK_READ_MS;
    return t;
}

// Sleeps to the end of `ms` (late by the next scripted lateness), or to the next frame or input
// when those wake it first; 0 is a turn, below 0 no time set.
void web_page_sleep(double ms, int wake_at_frame, int wake_at_input)
{
    const double never = std::numeric_limits<double>::infinity();
    double from = page.now, to = never;
    bool input_waiting = !page.queue.empty() ||
        (page.next_to_come < page.events.size() && page.events[page.next_to_come].at <= from);
    if (ms == 0 || (wake_at_input && input_waiting)) {
        to = from;
    }
    else {
        double timed = ms > 0 ? from + ms + page.lateness[page.timed_wakes % page.lateness.size()] : never;
        if (wake_at_frame)
            to = std::min(to, FakePage::next_frame(from));
        if (wake_at_input && page.next_to_come < page.events.size())
            to = std::min(to, page.events[page.next_to_come].at);
        if (timed <= to) {
            to = timed;
            page.timed_wakes++;
        }
    }
    if (to == never) {
        ADD_FAILURE() << "a sleep that nothing wakes";
        to = from;
    }
    page.now = to + page.stall_ms;
    page.stall_ms = 0;
    take_in_events();
    page.sleeps.push_back({from, page.now, ms, wake_at_frame != 0, wake_at_input != 0});
    page.reads_since_sleep = 0;
}

// True once an animation frame has passed since the last picture was put on the canvas.
int web_page_frame_due(void)
{
    return page.last_present < 0 || frame_of(page.now) > frame_of(page.last_present);
}

// Notes the rows of a picture put on the canvas, which takes its scripted time; the rest of the
// canvas keeps what it had.
void web_page_present(const unsigned char *rgba, int w, int h, int top, int rows)
{
    EXPECT_NE(rgba, nullptr);
    EXPECT_GT(w * h, 0);
    EXPECT_TRUE(top >= 0 && rows > 0 && top + rows <= h) << "rows " << top << " to " << top + rows - 1 << " of " << h;
    const size_t row_bytes = static_cast<size_t>(w) * 4;
    page.presents++;
    page.last_present = page.now;
    page.now += page.present_ms;
    page.put_top = top;
    page.put_rows = rows;
    page.canvas.resize(row_bytes * h);
    std::copy(rgba + row_bytes * top, rgba + row_bytes * (top + rows), page.canvas.begin() + row_bytes * top);
}

// Takes the oldest event come in.
int web_page_next_event(int *event)
{
    if (page.queue.empty())
        return 0;
    const PageEvent &e = page.events[page.queue.front()];
    page.queue.erase(page.queue.begin());
    event[0] = e.kind;
    event[1] = e.a;
    event[2] = e.b;
    event[3] = 0;
    return 1;
}

// The keys' names stay with the drivers: the test queues scancodes.
void web_page_name_key(const char *code, int scancode)
{
    (void)code;
    (void)scancode;
}

// Adds to a counter.
void web_page_count(int counter, int n)
{
    ASSERT_TRUE(counter >= 0 && counter < PAGE_COUNTERS);
    page.counts[counter] += n;
}

} // extern "C"
