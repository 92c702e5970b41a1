// The shared tick counter's callback. The timer that calls it needs a system driver, so the
// games' real-window tests, which measure each game's tick rate, cover its installation.

#include <gtest/gtest.h>

#include <atomic>

#include "tick_counter.h"

namespace {

std::atomic<int> counted{0};
std::atomic<int> other{0};

TEST(TickCounter, TheCallbackAddsOneToItsOwnCounterOnly)
{
    counted = 7;
    other = 3;
    count_tick<counted>();
    EXPECT_EQ(counted.load(), 8);
    EXPECT_EQ(other.load(), 3);
    count_tick<other>();
    EXPECT_EQ(counted.load(), 8);
    EXPECT_EQ(other.load(), 4);
}

}
