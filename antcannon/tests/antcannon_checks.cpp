// The ant-and-cannon program, under Wine or in a browser: the scene's fixed parts as the program
// draws them without a window, and then the whole scene, barrel and cross included, for two places
// of the pointer.
#include "game_checks.h"

#include <string>

#include "antcannon_draw.h"
#include "antcannon_rules.h"
#include "window_readings.h"
#include "headless.h"
#include "reference_picture.h"

namespace {

const Rgb BLACK{0, 0, 0};
// The parts of the scene that move: the barrel around the pivot, the ant's rows, and the cross,
// which may stand anywhere.
const int BARREL_REACH = 36;
const int ANT_TOP_ROW = 385;
const int CROSS_PIXELS = 22;
const int POINTER_WAIT_MS = 20000;

// The background alone, drawn once without a window.
const WindowShot &background()
{
    static const WindowShot picture = drawn_headlessly(WINDOW_W, WINDOW_H, 32, draw_bg);
    return picture;
}

// Draws the background before the first start.
void prepare_background()
{
    background();
}

// True when (x, y) lies where the barrel or the ant may stand.
bool moving_part(int x, int y)
{
    return (x <= BARREL_REACH && y >= bl - BARREL_REACH && y <= bl) || (y >= ANT_TOP_ROW && y <= bl);
}

// The pixels that differ from the background outside the barrel's and the ant's places.
int off_background(const WindowShot &s, int *not_black)
{
    int n = 0;
    *not_black = 0;
    for (int y = 0; y < WINDOW_H; y++)
        for (int x = 0; x < WINDOW_W; x++)
            if (!moving_part(x, y) && s.at(x, y) != background().at(x, y)) {
                n++;
                *not_black += s.at(x, y) != BLACK;
            }
    return n;
}

// The fixed parts: sky, cannon body, horizon and ground as drawn, with at most a black cross over
// them.
bool fixed_parts_shown(const WindowShot &s)
{
    int not_black;
    return off_background(s, &not_black) <= CROSS_PIXELS && not_black == 0;
}

// Leads the pointer into the window at (x, y), stirring it there until the whole scene for it shows.
void expect_scene_for_pointer(ProgramStart &s, int x, int y)
{
    ExpectedScene scene(x, y);
    std::string why;
    int ant_x, phase;
    WindowShot shot =
        s.move_pointer_until(x, y, [&](const WindowShot &p) { return scene.match(p, &ant_x, &phase, &why); },
                             POINTER_WAIT_MS);
    ASSERT_TRUE(scene.match(shot, &ant_x, &phase, &why))
        << "the pointer was led to (" << x << ", " << y << ") and stirred there for " << POINTER_WAIT_MS
        << " ms, but the scene with the barrel and cross for it never showed; " << why << " (last picture in "
        << s.keep_picture(shot, "pointer") << ")";
}

// Waits for the sky, cannon body, horizon and ground exactly as drawn.
void antcannon_first_picture(ProgramStart &s)
{
    WindowShot shot = s.wait_for(fixed_parts_shown, FIRST_PICTURE_MS);
    int not_black;
    int off = off_background(shot, &not_black);
    ASSERT_TRUE(fixed_parts_shown(shot)) << "the scene's background never showed: " << off
                                         << " pixels differ from it outside the barrel's and the ant's places, "
                                         << not_black << " of them not black (picture in "
                                         << s.keep_picture(shot, "first") << ")";
    s.first_picture_seen();
}

// The barrel and cross follow the pointer to one place, then to another.
void antcannon_cannon_follows_the_pointer(ProgramStart &s)
{
    ASSERT_NO_FATAL_FAILURE(expect_scene_for_pointer(s, 200, 250));
    ASSERT_NO_FATAL_FAILURE(expect_scene_for_pointer(s, 400, 99));
    s.input_seen();
}

// Quit: the program ends with status 0.
void quit_ends_it(ProgramStart &s)
{
    s.end_with_escape();
}

} // namespace

// The game's programs, each with its first picture and its input.
const std::vector<CheckedProgram> CHECKED_PROGRAMS = {
    {"antcannon", "antcannon", prepare_background, antcannon_first_picture, "the pointer", antcannon_cannon_follows_the_pointer},
};

// Every control of the program and its effect (the cannon's aim is the finger on its canvas).
const std::vector<ControlCheck> CONTROL_CHECKS = {
    {"antcannon", "Quit", "back", XK_Escape, "the program ends with status 0", quit_ends_it},
};
