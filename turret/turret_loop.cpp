#include "turret_loop.h"

#include <allegro.h>

// The loop of passes; the count of ticks run starts at 0 and is never reset.
void roda_jogo(const laco_jogo &laco)
{
    int ticks_run = 0;
    while (!key[KEY_ESC] && *laco.close_game == 0 && !laco.end_requested()) {
        while (ticks_run < *laco.logic_time) {
            laco.logic();
            ticks_run++;
        }
        laco.draw();
    }
}
