// The real antcannon program in a private X server: the whole window against the scene drawn
// headlessly by the program's own drawing functions, the pace of the ant and of its legs, the keys
// and buttons that do not end it, the close button ignored, Escape, termination requests, the
// display lost under it, and no display at all.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "antcannon_draw.h"
#include "antcannon_rules.h"
#include "window_readings.h"
#include "headless.h"
#include "rate_fit.h"
#include "window_fixture.h"

namespace {

const Rgb WHITE{255, 255, 255};
const Rgb BLACK{0, 0, 0};
const int CROSS_ARM = 5;          // the mouse cross reaches this far each way
const int POINTER_ATTEMPTS = 5;   // placings of the pointer before a test gives up
const int POINTER_WAIT_MS = 3000; // the wait for the cross after each placing
const double TICKS_PER_SECOND = 1193181.0 / 16666.0; // about 71.6
const int LOST_DISPLAY_LIMIT_MS = 3000;                // the most a lost display may take to end it

// The leg picture the window shows, read from the ant's feet on row 399 alone: 0 or 1, or -1
// when the row does not hold exactly one ant's four feet.
int leg_picture_on_the_feet_row(Display *dpy, Window win)
{
    const WindowShot row = grab_area(dpy, win, 0, bl, 640, 1);
    if (row.w != 640)
        return -1;
    std::vector<int> feet;
    for (int x = 0; x < 640; x++)
        if (row.at(x, 0) == WHITE)
            feet.push_back(x);
    if (feet.size() != 4)
        return -1;
    const std::vector<int> gaps{feet[1] - feet[0], feet[2] - feet[0], feet[3] - feet[0]};
    if (gaps == std::vector<int>{2, 5, 7})
        return 0;
    if (gaps == std::vector<int>{4, 5, 9})
        return 1;
    return -1;
}

// The program in a private X server, its window found. A program still running when a test ends
// is asked to end and must do so cleanly, with 143 and no shared memory left behind.
class AntcannonWindow : public ::testing::Test, protected GameWindowTest {
protected:
    void SetUp() override { start(ANTCANNON_PATH); }
    void TearDown() override
    {
        if (x.display() && game().running())
            expect_clean_end_on_signal(game(), SIGTERM);
    }

    // Places the pointer until the window shows the cross there: a program still settling can miss
    // the first moves, so the pointer is led out of the window and in again until it is seen.
    void place_pointer_until_seen(int pointer_x, int pointer_y)
    {
        auto cross_shown = [&](const WindowShot &shot) {
            for (int d = -CROSS_ARM; d <= CROSS_ARM; d++) {
                if (pointer_x + d >= 0 && pointer_x + d < 640 && shot.at(pointer_x + d, pointer_y) != BLACK)
                    return false;
                if (pointer_y + d >= 0 && pointer_y + d < 480 && shot.at(pointer_x, pointer_y + d) != BLACK)
                    return false;
            }
            return true;
        };
        bool seen = false;
        for (int attempt = 0; attempt < POINTER_ATTEMPTS && !seen; attempt++) {
            place_pointer(x.display(), win, pointer_x, pointer_y);
            seen = wait_until(
                [&] {
                    WindowShot shot = grab(x.display(), win);
                    return shot.w == 640 && shot.h == 480 && cross_shown(shot);
                },
                POINTER_WAIT_MS);
        }
        ASSERT_TRUE(seen) << "the pointer was placed at (" << pointer_x << ", " << pointer_y
                          << ") " << POINTER_ATTEMPTS << " times, but the cross never showed there";
    }

    // Places the pointer and waits until the window shows the scene for it with the ant on screen,
    // which only a scene that has run for a dozen ticks can show.
    void wait_for_play(int pointer_x = 200, int pointer_y = 250)
    {
        ASSERT_NO_FATAL_FAILURE(place_pointer_until_seen(pointer_x, pointer_y));
        ExpectedScene scene(pointer_x, pointer_y);
        int ant_x = -1, phase = -1;
        std::string why;
        WindowShot shot;
        bool walking = wait_until(
            [&] {
                shot = grab(x.display(), win);
                return shot.w == 640 && shot.h == 480 && scene.match(shot, &ant_x, &phase, &why) && ant_x < 640;
            },
            15000);
        ASSERT_TRUE(walking) << "the window never showed the scene with the ant walking on screen: " << why;
    }

    // Holds an input down until the window has shown the ant at three more places, so that the
    // program has run passes with it held; then lets it go.
    void hold_while_the_ant_walks(const std::function<void(bool)> &hold, const char *what)
    {
        hold(true);
        int moves = 0, last = -2;
        bool walked = wait_until(
            [&] {
                WindowShot shot = grab(x.display(), win);
                if (shot.w != 640)
                    return false;
                int column = leftmost_ant_column(shot);
                if (column != last) {
                    moves += last != -2;
                    last = column;
                }
                return moves >= 3;
            },
            15000);
        hold(false);
        ASSERT_TRUE(walked) << what << " was held, but the ant stopped walking: the scene no longer runs";
        ASSERT_TRUE(game().running()) << what << " ended the program";
    }

    // Grabs the window until the scene for the pointer matches it exactly or the time runs out.
    bool wait_for_scene(ExpectedScene &scene, int *ant_x, int *phase, std::string *why, WindowShot *shot)
    {
        return wait_until(
            [&] {
                *shot = grab(x.display(), win);
                return shot->w == 640 && shot->h == 480 && scene.match(*shot, ant_x, phase, why);
            },
            15000);
    }
};

TEST_F(AntcannonWindow, WholeSceneEqualsTheDrawingForThePointerPixelByPixel)
{
    const struct {
        int x, y;
        const char *what;
    } pointers[] = {
        {200, 250, "oblique barrel"},
        {100, 300, "barrel to (21, 375) and (24, 378)"},
        {0, 100, "barrel straight up"},
        {400, 99, "3-4-5 aim: barrel to (24, 379) and (27, 382)"},
        {0, 399, "pointer on the pivot: barrel flat"},
        {450, 440, "pointer on the ground: barrel flat"},
    };
    for (const auto &p : pointers) {
        SCOPED_TRACE(p.what);
        ASSERT_NO_FATAL_FAILURE(place_pointer_until_seen(p.x, p.y));
        ExpectedScene scene(p.x, p.y);
        int ant_x = -1, phase = -1;
        std::string why;
        WindowShot shot;
        bool ok = wait_for_scene(scene, &ant_x, &phase, &why, &shot);
        if (!ok)
            shot.save_ppm("/tmp/antcannon-scene-failure.ppm");
        EXPECT_TRUE(ok) << "pointer at (" << p.x << ", " << p.y << "): " << why
                        << " (picture in /tmp/antcannon-scene-failure.ppm)";
    }
    ASSERT_TRUE(game().running());
}

// The speed is the slope of a straight line fitted to every frame matched over several seconds, so
// that one frame shown late on a busy machine hardly moves it.
TEST_F(AntcannonWindow, AntWalksLeftAbout71_6PixelsASecondWithBothLegPictures)
{
    ASSERT_NO_FATAL_FAILURE(place_pointer_until_seen(200, 250));
    ExpectedScene scene(200, 250);
    const double span = 6.0;
    std::vector<double> times, places; // the ant's place counted on across its laps
    int previous = 0, laps = 0;
    bool seen_phase[2] = {false, false};
    double start = now_s();
    while (now_s() - start < span) {
        double t0 = now_s();
        WindowShot shot = grab(x.display(), win);
        double t = (t0 + now_s()) / 2;
        int ant_x, phase;
        std::string why;
        if (shot.w != 640 || !scene.match(shot, &ant_x, &phase, &why) || ant_x >= 640)
            continue; // caught between two frames, or the ant is off screen
        seen_phase[phase] = true;
        if (!times.empty() && ant_x > previous)
            laps++; // passed 0 and started again at 650
        previous = ant_x;
        times.push_back(t - start);
        places.push_back(ant_x - laps * (ANT_START_X + 1));
    }
    ASSERT_GE(times.size(), 10u) << "too few frames could be matched";
    ASSERT_GT(times.back() - times.front(), span / 2) << "frames were matched over too short a time";
    double speed = -least_squares_slope(times, places);
    RecordProperty("pixels_per_second", std::to_string(speed));
    EXPECT_NEAR(speed, TICKS_PER_SECOND, TICKS_PER_SECOND * 0.1)
        << "pixels a second, over " << times.size() << " frames";
    EXPECT_TRUE(seen_phase[0] && seen_phase[1]) << "both leg pictures are shown in turn";
}

// Each pass waits for a tick, so the legs, which switch every 11 passes, change at most about 6.5
// times a second; a loop that did not wait would switch them many times faster.
TEST_F(AntcannonWindow, LegsChangeNoFasterThanTheTickAllows)
{
    ASSERT_NO_FATAL_FAILURE(place_pointer_until_seen(320, 100));
    const double span = 3.0;
    int samples = 0, changes = 0, last = -1;
    const double start = now_s();
    while (now_s() - start < span) {
        pause_ms(1); // leaves the server and the program room to run
        int phase = leg_picture_on_the_feet_row(x.display(), win);
        if (phase < 0)
            continue; // the ant is off screen, or the row was caught mid-update
        samples++;
        changes += last >= 0 && phase != last;
        last = phase;
    }
    const double elapsed = now_s() - start;
    ASSERT_GE(samples, 50) << "too few readings of the ant's feet";
    EXPECT_LT(changes / elapsed, 15.0) << changes << " leg changes in " << elapsed << " s, " << samples
                                        << " readings";
}

TEST_F(AntcannonWindow, EscapeEndsWithStatus0)
{
    wait_for_play();
    end_with_escape();
}

// Return, space and the left button, each held over several frames, leave the scene running;
// Escape then still ends it.
TEST_F(AntcannonWindow, OtherKeysAndTheMouseButtonDoNotEndIt)
{
    wait_for_play();
    Display *dpy = x.display();
    hold_while_the_ant_walks([&](bool down) { down ? key_down(dpy, XK_Return) : key_up(dpy, XK_Return); }, "Return");
    hold_while_the_ant_walks([&](bool down) { down ? key_down(dpy, XK_space) : key_up(dpy, XK_space); }, "Space");
    hold_while_the_ant_walks([&](bool down) { mouse_button(dpy, 1, down); }, "The left mouse button");
    end_with_escape();
}

// The program sets no close-button handler: after the window's close request the scene walks on,
// and Escape still ends it.
TEST_F(AntcannonWindow, CloseButtonDoesNotEndIt)
{
    wait_for_play();
    hold_while_the_ant_walks(
        [&](bool down) {
            if (down)
                press_close_button(x.display(), win);
        },
        "The close request");
    end_with_escape();
}

class AntcannonRequest : public AntcannonWindow, public ::testing::WithParamInterface<TerminationSignal> {};

// A request during play ends the program through its normal shut-down, as Escape would.
TEST_P(AntcannonRequest, EndsThePlayWith128PlusTheSignal)
{
    wait_for_play();
    const std::string start_up_output = game().error_output(); // the sound library's, if any
    expect_clean_end_on_signal(game(), GetParam().number);
    EXPECT_EQ(game().exit_code(), GetParam().status);
    EXPECT_EQ(game().error_output(), start_up_output) << "the program wrote while it ended";
}

INSTANTIATE_TEST_SUITE_P(Signals, AntcannonRequest, ::testing::ValuesIn(TERMINATION_SIGNALS));

// The X server killed under the running scene: status 1 and one line added to what the sound
// library may have written at start-up, no signal, no core.
TEST_F(AntcannonWindow, LostDisplayEndsWithStatus1AndOneLine)
{
    wait_for_play();
    const std::string start_up_output = game().error_output();
    const double killed = now_s();
    x.kill_server();
    ASSERT_TRUE(game().wait_exit(LOST_DISPLAY_LIMIT_MS))
        << "the program still ran " << LOST_DISPLAY_LIMIT_MS << " ms after its display went away";
    const double ended = now_s();
    ASSERT_FALSE(game().signalled()) << "the program died of signal " << game().term_signal()
                                     << " when its display went away: " << game().error_output();
    EXPECT_EQ(game().exit_code(), 1);
    EXPECT_EQ(game().error_output(), start_up_output + "antcannon: lost the connection to the display\n");
    RecordProperty("seconds_to_end", std::to_string(ended - killed));
}

TEST(AntcannonNoDisplay, PrintsOneLineAndExits1)
{
    expect_startup_report_without_display(ANTCANNON_PATH);
}

} // namespace
