// The turret programs, under Wine or in a browser: a frame of the unseeded game, row for row as
// the game draws it without a window, and Right turning the barrel clockwise.
#include "game_checks.h"

#include <algorithm>
#include <vector>

#include "arcade_random.h"
#include "headless.h"
#include "picture_digests.h"
#include "turret_draw.h"
#include "turret_rules.h"
#include "window_readings.h"

namespace {

// The first picture comes within this many ticks of the timer's start (35.8 ticks a second).
const int LAST_TICK = 900;
// The window is updated a band of rows at a time, so a picture may show the top of one frame over
// the bottom of an earlier one; on a busy machine those may be a second apart.
const int TORN_SPAN = 36;

// The frames of the unseeded game with no key pressed, as drawn after each number of ticks, worked
// out once without a window.
const std::vector<RowDigests> &unseeded_frames()
{
    static const std::vector<RowDigests> frames = [] {
        std::vector<RowDigests> f;
        headless_allegro(32);
        release_all_keys();
        arcade_srand(1);
        inicializa_jogo();
        TestBitmap bmp(WINDOW_W, WINDOW_H);
        for (int tick = 0; tick <= LAST_TICK; tick++) {
            if (tick > 0)
                do_logic([] {});
            clear_to_color(bmp, makecol(0, 0, 0));
            desenha_quadro(bmp);
            f.push_back(row_digests(bmp.bmp));
        }
        return f;
    }();
    return frames;
}

// The first tick whose frame differs from the opening's: the first enemy comes into view.
int first_enemy_tick()
{
    const std::vector<RowDigests> &frames = unseeded_frames();
    int t = 1;
    while (t < LAST_TICK && frames[t] == frames[0])
        t++;
    return t;
}

// Works out the frames before the first start.
void prepare_frames()
{
    unseeded_frames();
}

// The first tick t such that every row of the picture is that row of the frame of a tick from
// t - TORN_SPAN to t; -1 when there is none.
int tick_shown(const WindowShot &s)
{
    const std::vector<RowDigests> &frames = unseeded_frames();
    const RowDigests rows = row_digests(s);
    for (int t = 0; t <= LAST_TICK; t++) {
        bool all_rows = true;
        for (size_t y = 0; y < rows.size() && all_rows; y++) {
            bool found = false;
            for (int u = std::max(t - TORN_SPAN, 0); u <= t && !found; u++)
                found = frames[u][y] == rows[y];
            all_rows = found;
        }
        if (all_rows)
            return t;
    }
    return -1;
}

// Waits for a picture that is a frame of the unseeded game (its rows from frames close together).
void turret_first_picture(ProgramStart &s)
{
    WindowShot shot = s.wait_for([](const WindowShot &p) { return tick_shown(p) >= 0; }, FIRST_PICTURE_MS);
    ASSERT_GE(tick_shown(shot), 0) << "no frame of the unseeded game within " << LAST_TICK
                                   << " ticks ever showed (the last picture "
                                   << (turret_points_right(shot) ? "shows" : "does not show")
                                   << " the turret pointing right; it is in " << s.keep_picture(shot, "first")
                                   << ")";
    s.first_picture_seen();
    EXPECT_TRUE(turret_points_right(shot)) << "the first frame does not show the turret pointing right";
    // The frames before the first enemy comes into view are the same for any sequence: a later one
    // shows that the program draws the unseeded sequence's enemies.
    const int first_enemy = first_enemy_tick();
    shot = s.wait_for([&](const WindowShot &p) { return tick_shown(p) >= first_enemy; }, FIRST_PICTURE_MS);
    ASSERT_GE(tick_shown(shot), first_enemy)
        << "no frame of the unseeded game with its first enemy in view (from tick " << first_enemy
        << ") ever showed: the enemies come from another sequence (last picture in "
        << s.keep_picture(shot, "enemy") << ")";
}

// Holds Right until the barrel has turned, and expects it to have turned clockwise.
void turret_right_turns_the_barrel(ProgramStart &s)
{
    WindowShot turned = s.hold_keys_until(
        {XK_Right},
        [](const WindowShot &p) {
            int a = barrel_angle(p);
            return a > 0;
        },
        INPUT_MS);
    int a = barrel_angle(turned);
    ASSERT_GT(a, 0) << "Right was not taken: the barrel never turned (last picture in "
                    << s.keep_picture(turned, "turn") << ")";
    s.input_seen();
    EXPECT_LE(a, 30) << "the barrel turned to " << a << " steps: anticlockwise, not clockwise";
}

// Holds Left until the barrel has turned, and expects it to have turned anticlockwise.
void left_turns_the_barrel(ProgramStart &s)
{
    WindowShot turned = s.hold_keys_until(
        {XK_Left}, [](const WindowShot &p) { return barrel_angle(p) > 0; }, INPUT_MS);
    int a = barrel_angle(turned);
    ASSERT_GT(a, 0) << "Left was not taken: the barrel never turned (last picture in "
                    << s.keep_picture(turned, "left") << ")";
    s.input_seen();
    EXPECT_GE(a, ANGULO_PASSOS - 30) << "the barrel turned to " << a << " steps: clockwise, not anticlockwise";
}

// A shot flies out of the barrel pointing right: white pixels beyond the barrel's end, near its row.
const int SHOT_FROM_X = 380, SHOT_ROW_SPAN = 8;
const Rgb SHOT_WHITE{255, 255, 255};

// True when a shot shows to the right of the barrel, on its row.
bool shot_right_of_the_barrel(const WindowShot &p)
{
    return p.count(SHOT_WHITE, SHOT_FROM_X, 240 - SHOT_ROW_SPAN, p.w, 240 + SHOT_ROW_SPAN + 1) > 0;
}

// Holds Fire until a shot flies out of the barrel, which still points right.
void fire_fires_a_shot(ProgramStart &s)
{
    WindowShot fired = s.hold_keys_until({XK_space}, shot_right_of_the_barrel, INPUT_MS);
    ASSERT_TRUE(shot_right_of_the_barrel(fired)) << "Fire was not taken: no shot left the barrel (last picture in "
                                                 << s.keep_picture(fired, "fire") << ")";
    s.input_seen();
    EXPECT_TRUE(turret_points_right(fired)) << "the barrel turned: something other than a shot came";
}

// Quit: the program ends with status 0.
void quit_ends_it(ProgramStart &s)
{
    s.end_with_escape();
}

} // namespace

// The game's programs, each with its first picture and its input.
const std::vector<CheckedProgram> CHECKED_PROGRAMS = {
    {"turret", "turret", prepare_frames, turret_first_picture, "Right", turret_right_turns_the_barrel},
    {"turret", "turret_r", prepare_frames, turret_first_picture, "Right", turret_right_turns_the_barrel},
};

// Every control of the programs and its effect.
const std::vector<ControlCheck> CONTROL_CHECKS = {
    {"turret", "◀", "left", XK_Left, "the barrel turns anticlockwise", left_turns_the_barrel},
    {"turret", "▶", "right", XK_Right, "the barrel turns clockwise", turret_right_turns_the_barrel},
    {"turret", "Fire", "a", XK_space, "a shot flies out of the barrel", fire_fires_a_shot},
    {"turret", "Quit", "back", XK_Escape, "the program ends with status 0", quit_ends_it},
    {"turret_r", "◀", "left", XK_Left, "the barrel turns anticlockwise", left_turns_the_barrel},
    {"turret_r", "▶", "right", XK_Right, "the barrel turns clockwise", turret_right_turns_the_barrel},
    {"turret_r", "Fire", "a", XK_space, "a shot flies out of the barrel", fire_fires_a_shot},
    {"turret_r", "Quit", "back", XK_Escape, "the program ends with status 0", quit_ends_it},
};
