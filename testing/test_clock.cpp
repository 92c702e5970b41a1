// The monotonic clock of the real-window tests, a pause, and the poll that waits for a condition.
#include "test_clock.h"

#include <chrono>
#include <thread>

namespace {

const int POLL_MS = 20;

} // namespace

// Reads the steady clock in seconds.
double now_s()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads the steady clock in milliseconds.
double now_ms()
{
    return now_s() * 1000;
}

// The seconds from an earlier reading to now.
double seconds_since(double start_s)
{
    return now_s() - start_s;
}

// Sleeps for the given number of milliseconds.
void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Polls the condition until it holds or time runs out.
bool wait_until(const std::function<bool()> &cond, int timeout_ms)
{
    const double end = now_ms() + timeout_ms;
    for (;;) {
        if (cond())
            return true;
        if (now_ms() >= end)
            return false;
        pause_ms(POLL_MS);
    }
}
