// Draws the ant-and-cannon icon: the cannon on the horizon aiming up, and the ant walking by.
#include <allegro.h>

#include "antcannon_draw.h"
#include "antcannon_rules.h"
#include "icon_writer.h"

const char *const NAME = "antcannon";
const int AIM_X = 40, AIM_Y = 350;
const int ANT_X = 58;
const int CROP_X = 0, CROP_Y = 344, CROP_SIDE = 80;

// Draws the scene once and saves the icon's sizes.
int main(int argc, char **argv)
{
    const char *out = icon_out_dir(argc, argv, NAME);
    start_icon_drawing(NAME);
    BITMAP *picture = new_picture(NAME);
    mouse_x = AIM_X;
    mouse_y = AIM_Y;
    draw_bg(picture);
    draw_cannon_shaft(picture);
    draw_ant(picture, ANT_X, 0);
    return write_icons(picture, CROP_X, CROP_Y, CROP_SIDE, NAME, out);
}
END_OF_MAIN()
