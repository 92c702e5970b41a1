// The moon-guard programs, under Wine or in a browser: the title exactly as the game draws it, and
// Enter taking the player to play.
#include "game_checks.h"

#include <cmath>
#include <cstdlib>

#include "moonguard_draw.h"
#include "reference_picture.h"
#include "window_readings.h"

namespace {

const Rgb WHITE{255, 255, 255};
const Rgb EARTH{0, 128, 255};
const int EARTH_PIXELS = 4000; // the earth's disc of radius 40 has about 5000 pixels

// The title as the game writes it on the black window, drawn once without a window.
const WindowShot &title_picture()
{
    static const WindowShot picture = drawn_headlessly(WINDOW_W, WINDOW_H, 32, draw_title);
    return picture;
}

// Draws the title before the first start.
void prepare_title()
{
    title_picture();
}

// The whole window is the title: its three white lines on black, and nothing else.
bool title_shown(const WindowShot &s)
{
    return shows_at(s, 0, 0, title_picture());
}

// Play: the earth's disc, and no title line left.
bool play_shown(const WindowShot &s)
{
    return s.count(EARTH) > EARTH_PIXELS && s.count(WHITE, 0, 200, WINDOW_W, 248) == 0;
}

// Waits for the window to show exactly the title.
void moonguard_first_picture(ProgramStart &s)
{
    WindowShot shot = s.wait_for(title_shown, FIRST_PICTURE_MS);
    if (!title_shown(shot)) {
        // Tell a title the program never drew from one never painted: an exposed window is
        // painted afresh from what the program drew.
        const bool black = shot.count(Rgb{0, 0, 0}) == WINDOW_W * WINDOW_H;
        s.expose();
        const bool after_expose = title_shown(s.wait_for(title_shown, 3000));
        FAIL() << "the title never came: " << difference(shot, title_picture()) << " (last picture in "
               << s.keep_picture(shot, "title") << ")"
               << (black ? "; the window stayed black" : "")
               << (after_expose ? "; once exposed it showed the title: the program drew it, but the window was "
                                  "never painted with it"
                                : "; it did not show the title once exposed either");
    }
    s.first_picture_seen();
}

// Holds Enter until play shows, then checks the earth's disc and the moon at its start.
void moonguard_enter_starts_play(ProgramStart &s)
{
    WindowShot play = s.hold_keys_until({XK_Return}, play_shown, INPUT_MS);
    ASSERT_TRUE(play_shown(play)) << "Enter was not taken: play never came (last picture in "
                                  << s.keep_picture(play, "play") << ")";
    s.input_seen();
    expect_play_start(play);
}

// The moon: a white disc of radius MOON_RADIUS on an orbit of MOON_ORBIT around the earth's centre,
// at 270 degrees when play starts (straight up; angles grow clockwise on the screen).
const int CENTRE_X = 320, CENTRE_Y = 240, MOON_ORBIT = 70, MOON_RADIUS = 12;
const double START_DEGREES = 270, TURNED_DEGREES = 5;
const double PI = 3.141592653589793;

// The moon's angle in degrees (0 to 360), from its white pixels' middle; below 0 when none shows.
double moon_degrees(const WindowShot &s)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = CENTRE_Y - MOON_ORBIT - MOON_RADIUS; y <= CENTRE_Y + MOON_ORBIT + MOON_RADIUS; y++)
        for (int x = CENTRE_X - MOON_ORBIT - MOON_RADIUS; x <= CENTRE_X + MOON_ORBIT + MOON_RADIUS; x++) {
            const double d = std::hypot(x - CENTRE_X, y - CENTRE_Y);
            if (d >= MOON_ORBIT - MOON_RADIUS && d <= MOON_ORBIT + MOON_RADIUS && s.at(x, y) == WHITE) {
                sx += x - CENTRE_X;
                sy += y - CENTRE_Y;
                n++;
            }
        }
    if (n == 0)
        return -1;
    const double a = std::atan2(sy, sx) * 180 / PI;
    return a < 0 ? a + 360 : a;
}

// Starts play, holds the turn until the moon has left its start, and expects it to have turned
// anticlockwise (its angle smaller) for Left, clockwise for Right.
void moon_turns(ProgramStart &s, KeySym turn)
{
    ASSERT_NO_FATAL_FAILURE(moonguard_enter_starts_play(s));
    const bool left = turn == XK_Left;
    const auto turned = [](const WindowShot &p) {
        const double a = moon_degrees(p);
        return a >= 0 && std::abs(a - START_DEGREES) >= TURNED_DEGREES;
    };
    WindowShot shot = s.hold_keys_until({turn}, turned, INPUT_MS);
    const double a = moon_degrees(shot);
    ASSERT_TRUE(turned(shot)) << (left ? "Left" : "Right") << " was not taken: the moon stayed at " << a
                              << " degrees (picture in " << s.keep_picture(shot, "moon") << ")";
    // The turn from the start, within half a turn either way (the moon may have gone past 360).
    const double turned_by = std::fmod(a - START_DEGREES + 540, 360) - 180;
    if (left)
        EXPECT_LT(turned_by, 0) << "Left turned the moon clockwise, to " << a << " degrees";
    else
        EXPECT_GT(turned_by, 0) << "Right turned the moon anticlockwise, to " << a << " degrees";
}

// Left and Right turn the moon one way and the other.
void left_turns_the_moon(ProgramStart &s)
{
    moon_turns(s, XK_Left);
}
void right_turns_the_moon(ProgramStart &s)
{
    moon_turns(s, XK_Right);
}

// Quit: the program ends with status 0.
void quit_ends_it(ProgramStart &s)
{
    s.end_with_escape();
}

} // namespace

// The game's programs, each with its first picture and its input.
const std::vector<CheckedProgram> CHECKED_PROGRAMS = {
    {"moonguard", "moonguard", prepare_title, moonguard_first_picture, "Enter", moonguard_enter_starts_play},
    {"moonguard", "moonguard_r", prepare_title, moonguard_first_picture, "Enter", moonguard_enter_starts_play},
};

// Every control of the programs and its effect.
const std::vector<ControlCheck> CONTROL_CHECKS = {
    {"moonguard", "Start", "a", XK_Return, "play starts from the title", moonguard_enter_starts_play},
    {"moonguard", "◀", "left", XK_Left, "the moon turns anticlockwise", left_turns_the_moon},
    {"moonguard", "▶", "right", XK_Right, "the moon turns clockwise", right_turns_the_moon},
    {"moonguard", "Quit", "back", XK_Escape, "the program ends with status 0", quit_ends_it},
    {"moonguard_r", "Start", "a", XK_Return, "play starts from the title", moonguard_enter_starts_play},
    {"moonguard_r", "◀", "left", XK_Left, "the moon turns anticlockwise", left_turns_the_moon},
    {"moonguard_r", "▶", "right", XK_Right, "the moon turns clockwise", right_turns_the_moon},
    {"moonguard_r", "Quit", "back", XK_Escape, "the program ends with status 0", quit_ends_it},
};
