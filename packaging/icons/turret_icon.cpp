// Draws the turret icon: the turret with its barrel, a shot on its way and enemies closing in.
#include <allegro.h>

#include "icon_writer.h"
#include "turret_draw.h"
#include "turret_rules.h"

const char *const NAME = "turret";
const int AIM_STEPS = 105; // up and to the right
const int CROP_X = 230, CROP_Y = 150, CROP_SIDE = 180;

// One enemy or shot of the picture, in pixels from the centre.
struct Place {
    float x, y;
};
const Place ENEMIES[] = {{62, -62}, {-70, 35}, {15, 72}};
const Place SHOT = {42, -42};

// Sets up one moment of play, draws it and saves the icon's sizes.
int main(int argc, char **argv)
{
    const char *out = icon_out_dir(argc, argv, NAME);
    start_icon_drawing(NAME);
    BITMAP *picture = new_picture(NAME);
    inicializa_jogo();
    angulo = AIM_STEPS;
    int i = 0;
    for (const Place &p : ENEMIES)
        inimigo[i++] = Inimigo{p.x, p.y, 1};
    tiro[0] = Tiro{SHOT.x, SHOT.y, AIM_STEPS, 1};
    desenha_quadro(picture);
    return write_icons(picture, CROP_X, CROP_Y, CROP_SIDE, NAME, out);
}
END_OF_MAIN()
