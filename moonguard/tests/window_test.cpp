// The real moon-guard programs in a private X server, driven by synthetic keys and ended by
// Escape, by termination requests and by the loss of their display.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "headless.h"
#include "moonguard_draw.h"
#include "rate_fit.h"
#include "reference_picture.h"
#include "window_fixture.h"
#include "window_readings.h"

namespace {

const Rgb WHITE{255, 255, 255};
const Rgb EARTH{0, 128, 255};
const Rgb METEOR{255, 192, 0};
const int CENTRE_X = 320;
const int CENTRE_Y = 240;
const int GAME_OVER_MS = 30000;
const int EARTH_PIXELS = 4000;       // the earth's disc of radius 40 has about 5000 pixels
const double RING_REACH = 179;       // no ring reaches farther from the earth's centre than 89 + 90
const double RIGHT_GAP_HALF = 27;    // moonguard_r's meteors keep (30 - a disc's half width) degrees off

// One of the game's text screens drawn on a black picture without a window.
WindowShot text_screen(void (*draw)(BITMAP *))
{
    return drawn_headlessly(640, 480, 32, draw);
}

// True when every white pixel of the given text screen stands white in the picture.
bool shows_text(const WindowShot &s, const WindowShot &text)
{
    return covers_pixels_of_colour(s, text, WHITE);
}

// The title's text, drawn once.
const WindowShot &title_text()
{
    static const WindowShot text = text_screen(draw_title);
    return text;
}

// The game-over lines, drawn once.
const WindowShot &game_over_text()
{
    static const WindowShot text = text_screen(draw_game_over);
    return text;
}

// The title: its three lines whole, and no earth.
bool title_shown(const WindowShot &s)
{
    return shows_text(s, title_text()) && s.count(EARTH) == 0;
}

// Play: the earth, and the title gone.
bool play_shown(const WindowShot &s)
{
    return s.count(EARTH) > EARTH_PIXELS && s.count(WHITE, 0, 200, 640, 208) < 20 &&
           !shows_text(s, game_over_text());
}

// The game-over screen: its two lines whole over the last frame, whose earth is still there.
bool game_over_shown(const WindowShot &s)
{
    return shows_text(s, game_over_text()) && s.count(EARTH) > EARTH_PIXELS;
}

// The distance of a pixel from the earth's centre.
double distance_of(int x, int y)
{
    return std::hypot(x - CENTRE_X, y - CENTRE_Y);
}

// The direction of a pixel from the earth's centre, in degrees 0 to 360, clockwise from the right.
double angle_of(int x, int y)
{
    double a = std::atan2(y - CENTRE_Y, x - CENTRE_X) * 180 / M_PI;
    return a < 0 ? a + 360 : a;
}

// The centre of the white pixels on the moon's orbit (70 pixels out, the moon's radius either side);
// returns how many there are. Nothing else white reaches the orbit in play.
const int MOON_PIXELS = 300; // the moon's disc of radius 12 has about 450
int moon_centre(const WindowShot &s, double *cx, double *cy)
{
    int n = 0;
    double sx = 0, sy = 0;
    for (int y = CENTRE_Y - 83; y <= CENTRE_Y + 83; y++)
        for (int x0 = CENTRE_X - 83; x0 <= CENTRE_X + 83; x0++)
            if (s.at(x0, y) == WHITE && std::abs(distance_of(x0, y) - 70) <= 13) {
                n++;
                sx += x0;
                sy += y;
            }
    *cx = n ? sx / n : 0;
    *cy = n ? sy / n : 0;
    return n;
}

// The program in a private X server, its window found and the pointer parked in a corner.
class MoonguardWindow : public ::testing::TestWithParam<const char *>, protected GameWindowTest {
protected:
    void SetUp() override { start(GetParam(), 600, 400); }

    // Waits for the title, then holds Enter until play is shown.
    void begin_play()
    {
        ASSERT_TRUE(title_shown(wait_for(title_shown))) << "the title never came";
        key_down(x.display(), XK_Return);
        bool playing = play_shown(wait_for(play_shown));
        key_up(x.display(), XK_Return);
        ASSERT_TRUE(playing) << "Enter was not taken: play never came";
    }

    // Plays with no key held until the game-over screen is shown; returns its picture.
    WindowShot reach_game_over()
    {
        WindowShot over = wait_for(game_over_shown, GAME_OVER_MS);
        EXPECT_TRUE(game_over_shown(over)) << "no meteor reached the earth: the game-over screen never came";
        return over;
    }
};

TEST_P(MoonguardWindow, TitleThenPlayThenEscape)
{
    WindowShot title = wait_for(title_shown);
    ASSERT_TRUE(title_shown(title)) << "the title never came";
    // The three title lines, and nothing else, are white.
    EXPECT_EQ(title.count(WHITE), title_text().count(WHITE));

    key_down(x.display(), XK_Return);
    WindowShot play = wait_for(play_shown);
    key_up(x.display(), XK_Return);
    ASSERT_TRUE(play_shown(play)) << "Enter was not taken: the title is still shown";
    expect_play_start(play);
    EXPECT_EQ(play.count(WHITE, 0, 200, 640, 248), 0) << "the title is gone";

    end_with_escape();
}

TEST_P(MoonguardWindow, RightArrowTurnsTheMoonClockwise)
{
    begin_play();
    double mx, my;
    ASSERT_GT(moon_centre(grab(x.display(), win), &mx, &my), MOON_PIXELS) << "the moon is not on its orbit";
    ASSERT_NEAR(mx, 320, 1) << "the moon stands at 270 degrees before a key is pressed";
    ASSERT_NEAR(my, 171, 1) << "the moon stands at 270 degrees before a key is pressed";

    // Right is held until the moon has left the top of its orbit; the first picture that shows it
    // gone shows it on the right of the earth, on its orbit.
    key_down(x.display(), XK_Right);
    WindowShot turned = wait_for([](const WindowShot &s) {
        double cx, cy;
        return (moon_centre(s, &cx, &cy) > MOON_PIXELS && std::hypot(cx - 320, cy - 171) > 6) ||
               game_over_shown(s);
    });
    key_up(x.display(), XK_Right);
    ASSERT_FALSE(game_over_shown(turned)) << "a meteor ended the game before Right was taken";
    ASSERT_GT(moon_centre(turned, &mx, &my), MOON_PIXELS) << "the moon left its orbit";
    ASSERT_GT(std::hypot(mx - 320, my - 171), 6) << "Right was not taken: the moon never left 270 degrees";
    EXPECT_GT(mx, CENTRE_X + 5) << "the moon turned left, not right";
    EXPECT_NEAR(std::hypot(mx - CENTRE_X, my - CENTRE_Y), 70, 2) << "the moon left its orbit";
    end_with_escape();
}

TEST_P(MoonguardWindow, EscapeOnTheTitleEndsTheProgram)
{
    ASSERT_TRUE(title_shown(wait_for(title_shown))) << "the title never came";
    end_with_escape();
}

TEST_P(MoonguardWindow, AMeteorReachingTheEarthShowsGameOverUntilEscape)
{
    begin_play();
    WindowShot over = reach_game_over();
    ASSERT_TRUE(game_over_shown(over));
    // The last frame stays under the lines, the meteor that ended the game over the earth's disc.
    int meteor_on_earth = 0;
    for (int y = 195; y < 286; y++)
        for (int x0 = 275; x0 < 366; x0++)
            meteor_on_earth += over.at(x0, y) == METEOR && distance_of(x0, y) <= 40;
    EXPECT_GT(meteor_on_earth, 10) << "the frame with the meteor at the earth was not shown";
    pause_ms(300);
    WindowShot later = grab(x.display(), win);
    EXPECT_TRUE(game_over_shown(later)) << "the game-over screen did not stay";
    EXPECT_EQ(later.count(METEOR), over.count(METEOR)) << "play went on under the game-over lines";
    EXPECT_TRUE(game().running()) << "the game-over screen waits for Escape";
    end_with_escape();
}

// The centres of the whole meteor discs in a picture: blobs of meteor colour that are a disc of
// radius 7 and nothing more (a ring touching a disc makes a blob of another size).
std::vector<std::pair<double, double>> meteor_centres(const WindowShot &s)
{
    static const int disc_pixels = [] {
        headless_allegro();
        TestBitmap bmp{40, 40};
        circlefill(bmp, 20, 20, 7, makecol(255, 192, 0));
        return count_rgb(bmp, METEOR);
    }();
    std::vector<std::pair<double, double>> centres;
    std::vector<char> seen(static_cast<size_t>(s.w) * s.h, 0);
    for (int y = 0; y < s.h; y++)
        for (int x0 = 0; x0 < s.w; x0++) {
            if (seen[static_cast<size_t>(y) * s.w + x0] || s.at(x0, y) != METEOR)
                continue;
            std::vector<std::pair<int, int>> todo{{x0, y}};
            seen[static_cast<size_t>(y) * s.w + x0] = 1;
            int n = 0, lx = x0, hx = x0, ly = y, hy = y;
            while (!todo.empty()) {
                auto [px, py] = todo.back();
                todo.pop_back();
                n++;
                lx = std::min(lx, px), hx = std::max(hx, px), ly = std::min(ly, py), hy = std::max(hy, py);
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int qx = px + dx, qy = py + dy;
                    if (qx < 0 || qy < 0 || qx >= s.w || qy >= s.h)
                        continue;
                    size_t i = static_cast<size_t>(qy) * s.w + qx;
                    if (!seen[i] && s.at(qx, qy) == METEOR) {
                        seen[i] = 1;
                        todo.emplace_back(qx, qy);
                    }
                }
            }
            if (n == disc_pixels && hx - lx == 14 && hy - ly == 14)
                centres.emplace_back((lx + hx) / 2.0, (ly + hy) / 2.0);
        }
    return centres;
}

// One meteor followed by its direction from the earth: the timed pictures that showed it move,
// and where it was last seen.
struct Flight {
    double angle;
    std::vector<double> t, r; // seconds on the test clock; pixels from the earth's centre
    long last_grab;           // the grab that showed the meteor last, and its distance then
    double last_r;
};

// A grab that took longer than this has no sure time.
const double GRAB_SLACK_S = 0.010;
// The window's picture can stand still while the game goes on and then jump to the game's frame of
// the moment. So a picture is timed only when its meteor moved since the grab just before, and that
// grab began at most FRESH_S before this one ended: the frame shown was the game's own between them.
const double FRESH_S = 0.060;

// Grabs the window again and again until the game-over screen shows or most_s seconds pass, and
// adds every whole meteor disc to the flight of its direction that it comes nearest after, each
// fresh picture timed at the middle of its grab.
void follow_meteors(Display *dpy, Window win, double most_s, std::vector<Flight> *flights)
{
    const size_t first = flights->size(); // flights of earlier games are over
    const double start_s = now_s();
    double previous_before = -1;
    for (long grab_no = 0;; grab_no++) {
        double before = now_s();
        WindowShot s = grab(dpy, win);
        double after = now_s();
        if (game_over_shown(s) || after - start_s > most_s)
            return;
        bool timed = after - before <= GRAB_SLACK_S && previous_before >= 0 && after - previous_before <= FRESH_S;
        for (auto [cx, cy] : meteor_centres(s)) {
            double a = angle_of(static_cast<int>(cx), static_cast<int>(cy));
            double r = std::hypot(cx - CENTRE_X, cy - CENTRE_Y);
            Flight *flight = nullptr;
            for (size_t i = first; i < flights->size(); i++) {
                Flight &f = (*flights)[i];
                if (std::abs(f.angle - a) < 2 && r <= f.last_r && (!flight || f.last_r < flight->last_r))
                    flight = &f;
            }
            if (!flight) {
                flights->push_back(Flight{a, {}, {}, grab_no, r});
                continue;
            }
            if (timed && flight->last_grab == grab_no - 1 && r < flight->last_r) {
                flight->t.push_back((before + after) / 2);
                flight->r.push_back(r);
            }
            flight->last_grab = grab_no;
            flight->last_r = r;
        }
        previous_before = before;
        pause_ms(30);
    }
}

// The seconds of timed flight seen, over all flights.
double flight_seconds(const std::vector<Flight> &flights)
{
    double total = 0;
    for (const Flight &f : flights)
        if (!f.t.empty())
            total += f.t.back() - f.t.front();
    return total;
}

// A stretch of one flight and the speed it was flown at, in pixels a second.
struct Stretch {
    double speed = -1, span = 0;
};

// The fastest stretch of any flight that spans at least span_s seconds in at least min_pictures
// pictures, its speed the least-squares slope of distance over time across all of them.
Stretch fastest_stretch(const std::vector<Flight> &flights, double span_s, size_t min_pictures)
{
    Stretch best;
    for (const Flight &f : flights)
        for (size_t i = 0, j = 0; i < f.t.size(); i++) {
            while (j < f.t.size() && f.t[j] - f.t[i] < span_s)
                j++;
            if (j == f.t.size())
                break;
            if (j + 1 - i < min_pictures)
                continue;
            std::vector<double> t(f.t.begin() + i, f.t.begin() + j + 1), r(f.r.begin() + i, f.r.begin() + j + 1);
            double speed = -least_squares_slope(t, r);
            if (speed > best.speed)
                best = Stretch{speed, f.t[j] - f.t[i]};
        }
    return best;
}

TEST_P(MoonguardWindow, MeteorsFlyAHundredPixelsASecond)
{
    // Two pixels a frame at 50 frames a second make 100 pixels a second; 40 frames a second would
    // make 80, and 60 would make 120. A busy machine can only hold the game back, never push it
    // ahead, and it starves it in bursts, so the game's own pace is that of the fastest stretch of
    // MEASURE_S seconds of any meteor's flight; a stretch's speed is fitted over all its pictures,
    // so that the timing of no single picture moves it far. (The exact period is held by the
    // frame's own test on a scripted clock.) Meteors are followed for LEAST_FLIGHT_S seconds of
    // flight at least, so that a game held back by a busy machine has its chances to show its own
    // pace, and then until a stretch reaches SLOWEST or MOST_FLIGHT_S seconds of flight have shown
    // none. A game ends when its first unblocked meteor lands and the game-over screen only leads
    // out, so the program is run again for each new game.
    const double MEASURE_S = 0.6;
    const size_t MIN_PICTURES = 10;
    const double SLOWEST = 90, FASTEST = 108; // pixels a second
    const double LEAST_FLIGHT_S = 12, MOST_FLIGHT_S = 60;
    const int MOST_GAMES = 25;
    std::vector<Flight> flights;
    Stretch fastest;
    int games = 0;
    while (games < MOST_GAMES && flight_seconds(flights) < MOST_FLIGHT_S &&
           (fastest.speed < SLOWEST || flight_seconds(flights) < LEAST_FLIGHT_S)) {
        if (games++ > 0) {
            ASSERT_NO_FATAL_FAILURE(end_with_escape());
            ASSERT_NO_FATAL_FAILURE(start(GetParam(), 600, 400));
        }
        ASSERT_NO_FATAL_FAILURE(begin_play());
        follow_meteors(x.display(), win, 20, &flights);
        fastest = fastest_stretch(flights, MEASURE_S, MIN_PICTURES);
    }
    ASSERT_GE(fastest.speed, 0) << "no meteor was seen flying for " << MEASURE_S << " s in " << games << " games";
    EXPECT_GE(fastest.speed, SLOWEST) << "pixels a second at best, over " << fastest.span << " s in "
                                      << flight_seconds(flights) << " s of flight in " << games
                                      << " games: play runs slower than 50 frames a second";
    EXPECT_LE(fastest.speed, FASTEST) << "pixels a second, over " << fastest.span
                                      << " s: play runs faster than 50 frames a second";
    end_with_escape();
}

TEST_P(MoonguardWindow, LosingTheDisplayInPlayEndsWithOneLine)
{
    begin_play();
    expect_clean_end_on_lost_display(x, game(), program_name(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, MoonguardWindow, ::testing::Values(MOONGUARD_PATH, MOONGUARD_R_PATH));

// moonguard_r in its window, game after game until enough meteors were seen.
class MoonguardRWindow : public ::testing::Test, protected GameWindowTest {};

TEST_F(MoonguardRWindow, NoMeteorComesFromTheRightOfTheEarth)
{
    // With meteors from the whole circle, one in six would come from the empty sector: over
    // wanted_meteors meteors, a program that fills it passes only about once in forty runs.
    const int wanted_meteors = 20;
    const int most_games = 16;
    std::vector<double> meteors; // the direction of each meteor seen, in degrees
    int outside = 0;
    for (int game_no = 0; game_no < most_games && static_cast<int>(meteors.size()) < wanted_meteors; game_no++) {
        start(MOONGUARD_R_PATH, 600, 400);
        ASSERT_TRUE(title_shown(wait_for(title_shown))) << "the title never came";
        key_down(x.display(), XK_Return);
        bool playing = play_shown(wait_for(play_shown));
        key_up(x.display(), XK_Return);
        ASSERT_TRUE(playing) << "Enter was not taken: play never came";
        bool over = game_over_shown(wait_for(
            [&](const WindowShot &s) {
                for (auto [cx, cy] : meteor_centres(s)) {
                    double a = angle_of(static_cast<int>(cx), static_cast<int>(cy));
                    if (std::none_of(meteors.begin(), meteors.end(), [a](double m) { return std::abs(m - a) < 2; }))
                        meteors.push_back(a);
                }
                for (int y = 0; y < 480; y++)
                    for (int x0 = 0; x0 < 640; x0++)
                        if (s.at(x0, y) == METEOR && distance_of(x0, y) > RING_REACH) {
                            double a = angle_of(x0, y);
                            if ((a < RIGHT_GAP_HALF || a > 360 - RIGHT_GAP_HALF) && outside++ == 0)
                                ADD_FAILURE() << "a meteor came from " << a << " degrees";
                        }
                return game_over_shown(s);
            },
            GAME_OVER_MS));
        ASSERT_TRUE(over) << "no meteor reached the earth: the game-over screen never came";
        end_with_escape();
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GE(static_cast<int>(meteors.size()), wanted_meteors) << "too few meteors were seen";
}

// A screen of the game, a termination request, and the status that must follow.
using SignalCase = std::tuple<const char *, int, TerminationSignal>; // program, screen (0 title, 1 play, 2 game over)

class MoonguardSignal : public ::testing::TestWithParam<SignalCase>, protected GameWindowTest {
protected:
    void SetUp() override { start(std::get<0>(GetParam()), 600, 400); }
};

TEST_P(MoonguardSignal, ATerminationRequestEndsTheScreenCleanly)
{
    int screen_no = std::get<1>(GetParam());
    ASSERT_TRUE(title_shown(wait_for(title_shown))) << "the title never came";
    if (screen_no >= 1) {
        key_down(x.display(), XK_Return);
        bool playing = play_shown(wait_for(play_shown));
        key_up(x.display(), XK_Return);
        ASSERT_TRUE(playing) << "Enter was not taken: play never came";
    }
    if (screen_no == 2) {
        ASSERT_TRUE(game_over_shown(wait_for(game_over_shown, GAME_OVER_MS)))
            << "no meteor reached the earth: the game-over screen never came";
    }
    if (screen_no == 1) {
        ASSERT_TRUE(play_shown(grab(x.display(), win))) << "play ended before the request";
    }
    expect_clean_end_on_signal(game(), std::get<2>(GetParam()).number);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, MoonguardSignal,
                         ::testing::Combine(::testing::Values(MOONGUARD_PATH, MOONGUARD_R_PATH),
                                            ::testing::Values(0, 1, 2), ::testing::ValuesIn(TERMINATION_SIGNALS)));

TEST(MoonguardNoDisplay, PrintsOneLineAndExitsWithOne)
{
    expect_startup_report_without_display(MOONGUARD_PATH);
    expect_startup_report_without_display(MOONGUARD_R_PATH);
}

} // namespace
