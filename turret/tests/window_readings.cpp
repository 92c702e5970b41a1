// Readings of the turret's window: the turret's colours at their places, and the barrel's direction.
#include "window_readings.h"

#include <cmath>

#include "turret_rules.h"

namespace {

const Rgb RED{255, 0, 0};
const Rgb YELLOW{255, 255, 0};
const double PI = 3.141592653589793;
const int CX = 320, CY = 240;
// The barrel's yellow is looked for between the disc's edge and the barrel's end.
const int DISC_EDGE = 31, BARREL_END = 52;

} // namespace

// Samples the disc below and left of the centre, and the barrel's far end to the right.
bool turret_points_right(const WindowShot &s)
{
    return s.at(320, 270) == RED && s.at(300, 240) == RED && s.at(365, 240) == YELLOW && s.at(370, 240) == YELLOW;
}

// Finds the yellow pixel farthest from the centre and turns its direction into angle steps.
int barrel_angle(const WindowShot &s)
{
    int best_x = 0, best_y = 0;
    double best = 0;
    for (int y = CY - BARREL_END; y <= CY + BARREL_END; y++)
        for (int x = CX - BARREL_END; x <= CX + BARREL_END; x++) {
            double d = std::hypot(x - CX, y - CY);
            if (d > DISC_EDGE && d < BARREL_END && d > best && s.at(x, y) == YELLOW) {
                best = d;
                best_x = x;
                best_y = y;
            }
        }
    if (best == 0)
        return -1;
    long steps = std::lround(std::atan2(best_y - CY, best_x - CX) * 60.0 / PI);
    return static_cast<int>((steps % ANGULO_PASSOS + ANGULO_PASSOS) % ANGULO_PASSOS);
}
