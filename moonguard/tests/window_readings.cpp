// Readings of moon-guard's window: the earth's edges and the moon's place at the start of play.
#include "window_readings.h"

#include <gtest/gtest.h>

namespace {

const Rgb WHITE{255, 255, 255};
const Rgb EARTH{0, 128, 255};

} // namespace

// Samples the centre, a pixel just inside and just outside the disc on each side, and the moon.
void expect_play_start(const WindowShot &play)
{
    EXPECT_EQ(play.at(320, 240), EARTH);
    const int inside[][2] = {{320, 200}, {320, 280}, {280, 240}, {360, 240}};
    const int outside[][2] = {{320, 199}, {320, 281}, {279, 240}, {361, 240}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(play.at(inside[i][0], inside[i][1]), EARTH) << inside[i][0] << "," << inside[i][1];
        EXPECT_NE(play.at(outside[i][0], outside[i][1]), EARTH) << outside[i][0] << "," << outside[i][1];
    }
    EXPECT_EQ(play.at(320, 171), WHITE) << "the moon stands at 270 degrees";
}
