// Draws the rock-field icon: the craft among the coloured rocks, with the trails of a few steps.
#include <allegro.h>

#include "icon_writer.h"
#include "rockfield_draw.h"
#include "rockfield_rules.h"

const char *const NAME = "rockfield";
const int STEPS = 24;
const int CROP_X = 180, CROP_Y = 100, CROP_SIDE = 280;

// Builds a field, plays a few steps turning and firing, draws each, and saves the icon's sizes.
int main(int argc, char **argv)
{
    const char *out = icon_out_dir(argc, argv, NAME);
    start_icon_drawing(NAME);
    BITMAP *picture = new_picture(NAME);
    set_field_size(PICTURE_W, PICTURE_H);
    init();
    key[KEY_SPACE] = 1;
    key[KEY_UP] = 1;
    key[KEY_LEFT] = 1;
    draw(picture);
    for (int i = 0; i < STEPS && logic(); i++)
        draw(picture);
    return write_icons(picture, CROP_X, CROP_Y, CROP_SIDE, NAME, out);
}
END_OF_MAIN()
