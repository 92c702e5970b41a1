// Draws the arena-shooter icon: the player's disc aiming at an enemy, with shots crossing between.
#include <allegro.h>

#include "icon_writer.h"
#include "skirmish_draw.h"
#include "skirmish_enemy.h"
#include "skirmish_projectile.h"
#include "skirmish_rules.h"

const char *const NAME = "skirmish";
const int PLAYER_X = 320, PLAYER_Y = 240;
const int AIM_X = 372, AIM_Y = 188;
const int CROP_X = 230, CROP_Y = 150, CROP_SIDE = 180;

// One enemy of the picture.
struct Place {
    int x, y;
};
const Place ENEMIES[] = {{372, 188}, {262, 294}, {376, 296}};

// Sets up one moment of play, draws it and saves the icon's sizes.
int main(int argc, char **argv)
{
    const char *out = icon_out_dir(argc, argv, NAME);
    start_icon_drawing(NAME);
    BITMAP *picture = new_picture(NAME);
    set_open_arena(false);
    reset_arena();
    player_x = PLAYER_X;
    player_y = PLAYER_Y;
    for (const Place &p : ENEMIES)
        new Enemy(p.x, p.y);
    mouse_x = AIM_X;
    mouse_y = AIM_Y;
    new Projectile(true, 346, 214, aim_angle(AIM_X - PLAYER_X, AIM_Y - PLAYER_Y));
    new Projectile(false, 282, 276, aim_angle(PLAYER_X - 262, PLAYER_Y - 294));
    draw_frame(picture);
    reset_arena();
    return write_icons(picture, CROP_X, CROP_Y, CROP_SIDE, NAME, out);
}
END_OF_MAIN()
