#pragma once
// Readings of the arena's window: where the player's green disc stands; and the unseeded opening
// that its pictures are set against, started without a window.

#include <climits>

#include "window_shot.h"

// The bounding box of the green pixels of a picture; empty when there are none.
struct Box {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    bool empty() const { return x0 > x1; }
};

// Finds the green pixels' box.
Box green_box(const WindowShot &s);

// Starts the unseeded game without a window (the walled arena, or the open one), with no key or
// button and the pointer on the player, so that the walled arena's aiming line hides under the disc.
void start_unseeded_opening(bool open);
