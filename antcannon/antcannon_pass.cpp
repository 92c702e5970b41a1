#include "antcannon_pass.h"

#include "antcannon_draw.h"
#include "antcannon_rules.h"

// The ant is drawn in the leg picture of this pass; a switch counted here shows in the next one.
void scene_pass(BITMAP *bmp, scene_state &s)
{
    work_off_ticks(s);
    draw_bg(bmp);
    draw_cannon_shaft(bmp);
    draw_ant(bmp, s.ant_x, s.leg_phase);
    count_pass(s);
    draw_mouse_cursor(bmp);
}

// The pass that sees Escape is still shown, and the loop still waits for a tick before it ends.
void run_scene(BITMAP *bmp, const scene_calls &calls)
{
    scene_state s;
    while (s.running && !calls.end_requested()) {
        scene_pass(bmp, s);
        calls.show(bmp);
        while (ticks.load() <= 0 && !calls.end_requested())
            calls.rest(TICK_WAIT_REST_MS);
    }
}
