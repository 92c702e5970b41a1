// Draws the moon-guard icon: the earth with its moon, a meteor flying in and a ring of a blocked one.
#include <allegro.h>

#include "icon_writer.h"
#include "moonguard_draw.h"
#include "moonguard_rules.h"

const char *const NAME = "moonguard";
const int MOON_ANGLE = 315;
const int METEOR_ANGLE = 150;
const int METEOR_DIST = 100;
const int RING_ANGLE = 35;
const int RING_DIST = 88;
const int RING_STAGE = 2;
const int CROP_X = 200, CROP_Y = 120, CROP_SIDE = 240;

// Sets up one moment of play, draws it and saves the icon's sizes.
int main(int argc, char **argv)
{
    const char *out = icon_out_dir(argc, argv, NAME);
    start_icon_drawing(NAME);
    BITMAP *picture = new_picture(NAME);
    reset_game();
    p_angle = MOON_ANGLE;
    block[0] = meteor{METEOR_DIST, METEOR_ANGLE, 0};
    active[0] = true;
    block[1] = meteor{RING_DIST, RING_ANGLE, RING_STAGE};
    active[1] = false;
    draw_play(picture);
    return write_icons(picture, CROP_X, CROP_Y, CROP_SIDE, NAME, out);
}
END_OF_MAIN()
