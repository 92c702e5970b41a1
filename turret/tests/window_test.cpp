// The real turret programs in a private X server, driven by synthetic keys, the window manager's
// close message and signals, with the window's pixels read back and set against frames drawn
// without a window by the same rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "arcade_random.h"
#include "headless.h"
#include "rate_fit.h"
#include "reference_picture.h"
#include "turret_draw.h"
#include "turret_rules.h"
#include "window_fixture.h"
#include "window_readings.h"

namespace {

const Rgb BLACK{0, 0, 0};
const Rgb RED{255, 0, 0};
const Rgb YELLOW{255, 255, 0};
const Rgb CYAN{0, 255, 255};
const Rgb WHITE{255, 255, 255};
const char TITLE[] = "Quillbox 2006-10-28: Tavernel";
const int WAIT_MS = 15000;
const double PI = 3.141592653589793;
const int CX = 320, CY = 240;
// 33333 timer units a tick: 35.80 ticks a second (39772 would give 30.0).
const double TICKS_PER_SECOND = 1193181.0 / 33333.0;
const double RATE_TOLERANCE = 0.03;
const int TURN_ATTEMPTS = 20; // presses to bring the barrel to a direction
const int NEAR_STEPS = 3;     // within this many steps, a turn is made by short presses
const int UNMATCHED_PICTURES = 5; // this many pictures in a row off the schedule fail the test
const int SHOT_SEEN_BOX = 100;     // a shot fired is looked for this far around the turret

// The turn from angle a to angle b in steps, -60 to 59, clockwise positive.
int turn_between(int a, int b)
{
    return ((b - a) % ANGULO_PASSOS + ANGULO_PASSOS + 60) % ANGULO_PASSOS - 60;
}

// The window's top-left corner with the score and lives lines as the game writes them, drawn
// without a window.
WindowShot text_lines(int points, int lives)
{
    return drawn_headlessly(100, 30, 32, [&](BITMAP *want) {
        textprintf_ex(want, font, 10, 10, makecol(255, 255, 255), -1, "score: %d", points);
        textprintf_ex(want, font, 10, 20, makecol(255, 255, 255), -1, "lifes: %d", lives);
    });
}

// True when the window's top-left corner shows exactly the white pixels of the two lines.
bool shows_texts(const WindowShot &s, const WindowShot &lines)
{
    return same_pixels_of_colour(s, 0, 0, lines, WHITE);
}

// The digest of each row of a picture.
using RowDigests = std::vector<uint64_t>;

// Folds one colour into a running digest.
uint64_t fold(uint64_t h, int r, int g, int b)
{
    return (h ^ static_cast<uint64_t>(r << 16 | g << 8 | b)) * 1099511628211ULL;
}

// The row digests of a window's picture.
RowDigests row_digests(const WindowShot &s)
{
    RowDigests rows;
    for (int y = 0; y < s.h; y++) {
        uint64_t h = 1469598103934665603ULL;
        for (int x = 0; x < s.w; x++)
            h = fold(h, s.at(x, y).r, s.at(x, y).g, s.at(x, y).b);
        rows.push_back(h);
    }
    return rows;
}

// The row digests of a 32-bit memory bitmap.
RowDigests row_digests(BITMAP *bmp)
{
    RowDigests rows;
    for (int y = 0; y < bmp->h; y++) {
        uint64_t h = 1469598103934665603ULL;
        const uint32_t *row = reinterpret_cast<const uint32_t *>(bmp->line[y]);
        for (int x = 0; x < bmp->w; x++) {
            int c = static_cast<int>(row[x]);
            h = fold(h, getr32(c), getg32(c), getb32(c));
        }
        rows.push_back(h);
    }
    return rows;
}

// Play with no key pressed, as the unseeded generator gives it, worked out without a window:
// the frame drawn after each number of ticks (as row digests), and the lives then.
struct Schedule {
    // The window is updated a band of rows at a time, so a picture may show the top of one frame
    // over the bottom of an earlier one; on a busy machine those may be a second apart.
    static const int TORN_SPAN = 36;

    std::vector<RowDigests> frame;
    int lost_tick = -1; // the first tick count with no lives left

    // Works out play until ticks_after_lost ticks after the last life went.
    explicit Schedule(int ticks_after_lost)
    {
        headless_allegro(32);
        release_all_keys();
        arcade_srand(1);
        inicializa_jogo();
        TestBitmap bmp(640, 480);
        for (int tick = 0; lost_tick < 0 || tick <= lost_tick + ticks_after_lost; tick++) {
            if (tick > 0)
                do_logic([] {});
            clear_to_color(bmp, makecol(0, 0, 0));
            desenha_quadro(bmp);
            frame.push_back(row_digests(bmp.bmp));
            if (vidas == 0 && lost_tick < 0)
                lost_tick = tick;
        }
    }

    // The number of the last tick worked out.
    int last() const { return static_cast<int>(frame.size()) - 1; }

    // The first tick t from `from` on such that every row of the picture is that row of the frame
    // of a tick from t - TORN_SPAN to t; -1 when there is none.
    int tick_showing(const RowDigests &rows, int from) const
    {
        for (int t = from; t <= last(); t++) {
            const int bottom = std::max(t - TORN_SPAN, 0);
            bool all_rows = true;
            for (size_t y = 0; y < rows.size() && all_rows; y++) {
                bool found = false;
                for (int u = bottom; u <= t && !found; u++)
                    found = frame[u][y] == rows[y];
                all_rows = found;
            }
            if (!all_rows)
                continue;
            return t;
        }
        return -1;
    }
};

// The direction (0 to 119) and spawn tick of the first enemy of the unseeded play with no key.
void first_enemy(int *direction, int *spawn_tick)
{
    headless_allegro(32);
    release_all_keys();
    arcade_srand(1);
    inicializa_jogo();
    for (int tick = 1; tick < 1000; tick++) {
        do_logic([] {});
        if (inimigo[0].ativo) {
            *spawn_tick = tick;
            *direction = static_cast<int>(std::lround(std::atan2(inimigo[0].y, inimigo[0].x) * 60.0 / PI) + 120) % 120;
            return;
        }
    }
}

// The program in a private X server, its window found and the pointer parked in a corner.
class TurretWindow : public ::testing::TestWithParam<const char *>, protected GameWindowTest {
protected:
    void SetUp() override { start(GetParam(), 600, 400); }

    // The program's own name.
    std::string name() const { return program_name(GetParam()); }

    // Waits for the first frame, the turret pointing right; fails the test when it never comes.
    WindowShot first_frame()
    {
        WindowShot shot = wait_for(turret_points_right);
        EXPECT_TRUE(turret_points_right(shot)) << "the first frame never showed the turret pointing right";
        return shot;
    }

    // The window's picture as soon as a whole one can be read.
    WindowShot picture() { return wait_for([](const WindowShot &) { return true; }); }

    // The barrel's direction as soon as a picture shows it; -1 when none does for five seconds.
    int barrel_now() { return barrel_angle(wait_for([](const WindowShot &s) { return barrel_angle(s) >= 0; }, 5000)); }

    // Holds a turning key until the window shows the barrel within a step of the target (or past
    // it), then lets go, and again from wherever the barrel stopped; true when it ends within two
    // steps of the target.
    bool turn_to(int target)
    {
        for (int attempt = 0; attempt < TURN_ATTEMPTS; attempt++) {
            int now = barrel_now();
            if (now < 0)
                return false;
            int turn = turn_between(now, target);
            if (std::abs(turn) <= 1)
                return true;
            int way = turn > 0 ? 1 : -1;
            KeySym k = turn > 0 ? XK_Right : XK_Left;
            // Far off, hold the key until the barrel comes within a few steps, so that a release
            // taken late on a busy machine still stops near the target; close by, hold it only
            // until the barrel has moved at all.
            bool far = std::abs(turn) > NEAR_STEPS;
            send_key(x.display(), k, true);
            wait_for([&](const WindowShot &s) {
                int a = barrel_angle(s);
                if (a < 0)
                    return false;
                return far ? turn_between(a, target) * way <= NEAR_STEPS : a != now;
            });
            send_key(x.display(), k, false);
            // Let the barrel settle: two pictures a tick apart agree.
            int last = -2;
            wait_until(
                [&] {
                    int a = barrel_angle(picture());
                    bool still = a == last;
                    last = a;
                    return still;
                },
                5000);
        }
        int now = barrel_now();
        return now >= 0 && std::abs(turn_between(now, target)) <= 2;
    }
};

TEST_P(TurretWindow, TitleFirstFrameAndEscape)
{
    // The title is set just after the window appears.
    EXPECT_TRUE(wait_until([&] { return window_title(x.display(), win) == TITLE; }, 10000))
        << "the window never took its title; it reads \"" << window_title(x.display(), win) << "\"";
    WindowShot shot = first_frame();
    EXPECT_EQ(shot.at(371, 240), BLACK) << "the barrel is 50 px long";
    EXPECT_EQ(shot.at(320, 209), BLACK) << "the disc has radius 30";
    EXPECT_TRUE(shows_texts(shot, text_lines(0, VIDAS_INICIAIS))) << "the score and lives lines differ";
    EXPECT_GT(shot.count(WHITE, 0, 0, 100, 30), 40) << "the window shows no score and lives lines";
    end_with_escape();
}

TEST_P(TurretWindow, TheTurningKeysTurnTheBarrelEachItsWay)
{
    struct Case {
        KeySym key;
        int first, last; // the barrel's first turned direction lies within these steps
        const char *way;
    } cases[] = {{XK_Right, 1, 30, "clockwise"}, {XK_Left, 90, 119, "anticlockwise"}};
    first_frame();
    for (const Case &c : cases) {
        int from = barrel_now();
        ASSERT_GE(from, 0) << "no barrel shows";
        key_down(x.display(), c.key);
        WindowShot turned = wait_for([&](const WindowShot &s) {
            int a = barrel_angle(s);
            return a >= 0 && a != from;
        });
        key_up(x.display(), c.key);
        int a = barrel_angle(turned);
        ASSERT_NE(a, from) << "the key was not taken: the barrel never turned " << c.way;
        int turn = turn_between(from, a);
        EXPECT_TRUE(c.first <= (turn + 120) % 120 && (turn + 120) % 120 <= c.last)
            << "the barrel turned from " << from << " to " << a << " steps, not " << c.way;
        // Let it come to rest where it stops, pointing the way it turned.
        ASSERT_TRUE(wait_until(
            [&] {
                int b = barrel_angle(picture());
                pause_ms(100);
                return b == barrel_angle(picture());
            },
            5000))
            << "the barrel kept turning after the key was let go";
    }
    end_with_escape();
}

TEST_P(TurretWindow, SpaceFiresOneShotAlongTheBarrel)
{
    first_frame();
    EXPECT_EQ(picture().count(WHITE, 352, 230, 640, 251), 0);
    key_down(x.display(), XK_space);
    WindowShot near = wait_for([](const WindowShot &s) { return s.count(WHITE, 352, 230, 640, 251) > 20; });
    key_up(x.display(), XK_space);
    ASSERT_GT(near.count(WHITE, 352, 230, 640, 251), 20) << "Space was not taken: no shot left the turret";
    WindowShot far = wait_for([](const WindowShot &s) { return s.count(WHITE, 450, 230, 640, 251) > 20; });
    EXPECT_GT(far.count(WHITE, 450, 230, 640, 251), 20) << "the shot did not fly on to the right";
    EXPECT_EQ(far.count(WHITE, 352, 230, 440, 251), 0) << "one press fired more than one shot";
    end_with_escape();
}

TEST_P(TurretWindow, EnemiesAndLivesFollowTheUnseededScheduleIntoTheLostPicture)
{
    // Every picture must be the frame of some tick of the schedule (or the top of one over the
    // bottom of a slightly earlier one), later ones of later ticks. The first tick a picture may
    // show is at most the tick counted when it was read: the pictures time the ticks.
    const int ticks_into_lost = 72;
    const Schedule schedule(ticks_into_lost + 400); // room for a late picture to jump ahead
    const int last_tick = schedule.lost_tick + ticks_into_lost;
    first_frame();
    int tick = 0;
    std::vector<double> times, ticks;
    WindowShot shot;
    double end = now_ms() + 60000;
    int unmatched = 0; // pictures in a row that no tick gives
    while (tick < last_tick && now_ms() < end) {
        shot = grab(x.display(), win);
        double at = now_ms();
        if (shot.w != 640 || shot.h != 480)
            continue;
        int match = schedule.tick_showing(row_digests(shot), tick);
        if (match < 0) {
            // A picture read while the X server copies a frame out of the program's shared memory
            // can mix two frames within one row; the next picture is whole again.
            if (++unmatched < UNMATCHED_PICTURES) {
                pause_ms(20);
                continue;
            }
            shot.save_ppm(name() + "_off_schedule.ppm");
            FAIL() << "the window showed " << UNMATCHED_PICTURES << " pictures in a row that no tick from "
                   << tick << " on gives (the last saved as " << name() << "_off_schedule.ppm)";
        }
        unmatched = 0;
        tick = match;
        times.push_back(at / 1000.0);
        ticks.push_back(tick);
        pause_ms(20);
    }
    ASSERT_GE(tick, last_tick) << "the window never came to tick " << last_tick
                               << " of the schedule, two seconds into the Lost state; it stood at tick " << tick;

    // The Lost picture: no turret, the score still 0, no lives, and the program still running.
    EXPECT_EQ(shot.count(RED), 0) << "the turret is still drawn after the last life";
    EXPECT_EQ(shot.count(YELLOW), 0) << "the barrel is still drawn after the last life";
    EXPECT_TRUE(shows_texts(shot, text_lines(0, 0))) << "the lines do not read score: 0, lifes: 0";
    EXPECT_GT(shot.count(CYAN), 0) << "the enemies are gone";
    EXPECT_TRUE(game().running()) << "the program ended when the game was lost";

    // The rate of ticks. A picture's tick is at most the tick counted when it was read, so the rate
    // is the slope of the upper edge of the timed pictures: a least-squares line first, then the
    // line through the least late picture of the first third and of the last third.
    ASSERT_GE(times.size(), 12u) << "too few pictures were read";
    double rate = least_squares_slope(times, ticks);
    for (int round = 0; round < 3; round++)
        rate = upper_edge_slope(times, ticks, rate);
    EXPECT_NEAR(rate, TICKS_PER_SECOND, TICKS_PER_SECOND * RATE_TOLERANCE)
        << "ticks a second over " << times.back() - times.front() << " s";
    RecordProperty("ticks_per_second", std::to_string(rate));
    end_with_escape();
}

TEST_P(TurretWindow, AShotAtTheFirstEnemyScoresAPoint)
{
    int direction = -1, spawn_tick = 0;
    first_enemy(&direction, &spawn_tick);
    ASSERT_GE(direction, 0) << "the schedule has no enemy";
    const WindowShot scored = text_lines(1, VIDAS_INICIAIS);
    first_frame();
    ASSERT_TRUE(turn_to(direction)) << "the barrel never came to direction " << direction
                                    << "; it points to " << barrel_now();

    // Fire when the enemy's centre is 90 to 110 px out: the shot meets it about 65 px out. A press
    // taken late on a busy machine may miss; fire again while the enemy is still on its way.
    const double r = direction * PI / 60.0;
    const int px = CX + static_cast<int>(std::lround(100 * std::cos(r)));
    const int py = CY + static_cast<int>(std::lround(100 * std::sin(r)));
    WindowShot coming = wait_for([&](const WindowShot &s) { return s.at(px, py) == CYAN; }, 30000);
    ASSERT_EQ(coming.at(px, py), CYAN) << "the first enemy never came within 110 px from direction " << direction;
    for (int press = 0; press < 3 && !shows_texts(picture(), scored); press++) {
        // The press shows as a shot in flight or, where a slow read came late, as the point scored.
        auto taken = [&](const WindowShot &s) {
            return s.count(WHITE, CX - SHOT_SEEN_BOX, CY - SHOT_SEEN_BOX, CX + SHOT_SEEN_BOX + 1,
                           CY + SHOT_SEEN_BOX + 1) > 0 || shows_texts(s, scored);
        };
        key_down(x.display(), XK_space);
        WindowShot fired = wait_for(taken);
        key_up(x.display(), XK_space);
        ASSERT_TRUE(taken(fired)) << "Space was not taken: no shot left the turret and none scored";
        wait_for([&](const WindowShot &s) { return shows_texts(s, scored); }, 1500);
    }
    WindowShot hit = wait_for([&](const WindowShot &s) { return shows_texts(s, scored); });
    if (!shows_texts(hit, scored))
        hit.save_ppm(name() + "_no_hit.ppm");
    ASSERT_TRUE(shows_texts(hit, scored))
        << "the shot never scored: the lines never read score: 1, lifes: 10 (the barrel points to "
        << barrel_angle(hit) << ", the enemy came from " << direction << "; picture saved as " << name()
        << "_no_hit.ppm)";
    end_with_escape();
}

TEST_P(TurretWindow, TheCloseButtonEndsTheProgram)
{
    first_frame();
    press_close_button(x.display(), win);
    ASSERT_TRUE(game().wait_exit(WAIT_MS)) << "the close button did not end the program";
    EXPECT_TRUE(game().exited_normally());
    EXPECT_EQ(game().exit_code(), 0);
}

TEST_P(TurretWindow, LosingTheDisplayEndsWithOneLineAndStatus1)
{
    first_frame();
    expect_clean_end_on_lost_display(x, game(), name());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TurretWindow, ::testing::Values(TURRET_PATH, TURRET_R_PATH));

// A termination request during play ends the program as Escape does, with 128 plus the signal.
class TurretSignal : public ::testing::TestWithParam<std::tuple<const char *, TerminationSignal>>,
                     protected GameWindowTest {
protected:
    void SetUp() override { start(std::get<0>(GetParam()), 600, 400); }
};

TEST_P(TurretSignal, ARequestDuringPlayEndsItCleanly)
{
    ASSERT_TRUE(turret_points_right(wait_for(turret_points_right)))
        << "the first frame never showed the turret pointing right";
    expect_clean_end_on_signal(game(), std::get<1>(GetParam()).number);
    EXPECT_EQ(game().error_output(), "") << "a termination request is no error";
}

INSTANTIATE_TEST_SUITE_P(BothProgramsThreeSignals, TurretSignal,
                         ::testing::Combine(::testing::Values(TURRET_PATH, TURRET_R_PATH),
                                            ::testing::ValuesIn(TERMINATION_SIGNALS)));

TEST(TurretWithoutDisplay, ReportsOneLineAndExitsWith1)
{
    expect_startup_report_without_display(TURRET_PATH);
    expect_startup_report_without_display(TURRET_R_PATH);
}

} // namespace
