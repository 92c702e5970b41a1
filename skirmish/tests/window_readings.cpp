// Readings of the arena's window: the box around the player's green; the unseeded opening.
#include "window_readings.h"

#include <algorithm>

#include "arcade_random.h"
#include "headless.h"
#include "skirmish_rules.h"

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

// Allegro without a window, the inputs at rest, the generator as before any seeding, a new arena.
void start_unseeded_opening(bool open)
{
    headless_allegro(32);
    release_all_keys();
    mouse_b = 0;
    mouse_x = SCREEN_WIDTH / 2;
    mouse_y = SCREEN_HEIGHT / 2;
    set_open_arena(open);
    arcade_srand(1); // the C generator's state before any seeding
    start_arena();
}
