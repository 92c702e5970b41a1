#include "turret_frame.h"

#include <allegro.h>

#include "tick_counter.h"
#include "turret_draw.h"
#include "turret_rules.h"

std::atomic<int> logic_time{0};
void (*const logic_timer)() = count_tick<logic_time>;

std::atomic<int> close_game{0};

// Notes that the close button was pressed; called on the window's thread.
void close_callback()
{
    close_game = 1;
}

// Escape, the close button and a termination request, read afresh at every call.
bool leaving(const turret_calls &calls)
{
    return key[KEY_ESC] || close_game != 0 || calls.end_requested();
}

// Turret, enemies, shots and texts into buffer, shown, then the buffer cleared for the next frame.
void draw_screen(BITMAP *buffer, const std::function<void(BITMAP *)> &show)
{
    desenha_quadro(buffer);
    show(buffer);
    clear_to_color(buffer, makecol(0, 0, 0));
}

// The loop of passes; the count of ticks run starts at 0 and is never reset.
void run_frames(BITMAP *buffer, const turret_calls &calls)
{
    int ticks_run = 0;
    while (!leaving(calls)) {
        while (ticks_run < *calls.ticks) {
            do_logic(calls.read_keys);
            ticks_run++;
        }
        draw_screen(buffer, calls.show);
    }
}
