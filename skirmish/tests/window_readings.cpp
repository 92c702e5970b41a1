// Readings of the arena's window: the box around the player's green.
#include "window_readings.h"

#include <algorithm>

namespace {

const Rgb GREEN{0, 255, 0};

} // namespace

// Widens the box over every green pixel of the picture.
Box green_box(const WindowShot &s)
{
    Box b;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++)
            if (s.at(x, y) == GREEN) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}
