#pragma once
// Readings of moon-guard's window: the start of play.

#include "window_shot.h"

// Expects the start of play: the earth's disc of radius 40 at the centre, ending exactly where it
// should on every side, and the moon above it at 270 degrees.
void expect_play_start(const WindowShot &play);
