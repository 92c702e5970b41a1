#pragma once
// Readings of the turret's window: where the barrel points.

#include "window_shot.h"

// True when the window shows the turret at the centre with its barrel pointing right.
bool turret_points_right(const WindowShot &s);

// The direction of the barrel in angle steps, read from its farthest yellow pixel outside the
// disc; -1 when no barrel shows.
int barrel_angle(const WindowShot &s);
