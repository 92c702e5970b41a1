// The moon-guard programs, under Wine or in a browser: the title exactly as the game draws it, and
// Enter taking the player to play.
#include "game_checks.h"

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

} // namespace

// The game's programs, each with its first picture and its input.
const std::vector<CheckedProgram> CHECKED_PROGRAMS = {
    {"moonguard", "moonguard", prepare_title, moonguard_first_picture, "Enter", moonguard_enter_starts_play},
    {"moonguard", "moonguard_r", prepare_title, moonguard_first_picture, "Enter", moonguard_enter_starts_play},
};
