// The real rock-field program in a private X server: the unseeded opening at the tick rate with its
// trails and its hit in the 38th step, the exact hit message and the pause, a new field after the
// hits, Escape, termination requests, the loss of the display, and the start-up report without a
// display.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "arcade_random.h"
#include "headless.h"
#include "rate_fit.h"
#include "reference_picture.h"
#include "rockfield_draw.h"
#include "rockfield_rules.h"
#include "window_fixture.h"

namespace {

const Rgb BLACK{0, 0, 0};
const Rgb WHITE{255, 255, 255};

// The message box from (20, 20) to (200, 40) inclusive.
const int BOX_X = 20, BOX_Y = 20, BOX_W = 181, BOX_H = 21;
const int CRAFT_X = 320, CRAFT_Y = 240;

// The opening: the generator is never seeded, so every run plays the same first fields. Left
// alone, the first field's craft is hit in its 38th step.
const int FIRST_HIT_STEP = 38;
const double TICK_MS = 33333 * 1000.0 / 1193181; // 27.94 ms
// How many times the least late readings are picked again against the slope they gave.
const int EDGE_ROUNDS = 3;
// After the first hit, fields 2 to 6 of the opening are hit while catching up on the ticks counted
// in the pauses (in their steps 1, 114, 25, 194 and 15, with about 107, 213, 206, 288 and 201
// pending), so the message stands through six pauses. Field 7 is hit in its step 268, beyond the
// 256 steps a pass runs, so it shows for its last 12 steps only, too briefly to be sure of seeing
// it on a busy machine. Field 8 starts after a seventh pause with about 107 steps pending, and is
// hit only in its step 234: it shows for about three and a half seconds.
const int PAUSES_BEFORE_FIELD_8 = 7;
const int FIELD_7_STEPS_SHOWN = 12;
const int FIELD_8_MS_SHOWN = 3000;
const int FIELD_8_TICKS_SHOWN = 234 - 107;
const double HIT_PAUSE_MS = 3000;

// The colour a 16-bit picture of the given colour value reads back as.
Rgb as_16_bit(int c)
{
    return Rgb{getr16(c), getg16(c), getb16(c)};
}

// The box of the hit message as the game draws it: "You got hit!" in white in the built-in font
// at (30, 26), on black.
const WindowShot &hit_box()
{
    static const WindowShot box = drawn_headlessly(BOX_W, BOX_H, 16, [](BITMAP *b) {
        textout_ex(b, font, "You got hit!", 30 - BOX_X, 26 - BOX_Y, makecol(255, 255, 255), -1);
    });
    return box;
}

// True when the box at the shot's (x0, y0) is exactly the hit message.
bool hit_message_at(const WindowShot &s, int x0, int y0)
{
    return shows_at(s, x0, y0, hit_box());
}

// The hit message in a whole window's picture.
bool hit_message(const WindowShot &s)
{
    return hit_message_at(s, BOX_X, BOX_Y);
}

// A light pastel: one channel near full, the weakest about half (saturation 0.5, value 1.0).
bool pastel(Rgb c)
{
    int hi = std::max({c.r, c.g, c.b});
    int lo = std::min({c.r, c.g, c.b});
    return hi >= 230 && lo >= 100 && lo <= 160;
}

// The craft's disc, at rest in the middle of the screen: one pastel colour around (320, 240).
bool craft_in_the_middle(const WindowShot &s)
{
    Rgb c = s.at(CRAFT_X, CRAFT_Y);
    return pastel(c) && s.at(318, 240) == c && s.at(322, 240) == c && s.at(320, 238) == c && s.at(320, 242) == c;
}

// The opening's first field replayed without a window: the craft's colour after each step, and
// the pictures of every step's discs drawn over each other and of the last step's discs alone.
struct opening_replay {
    std::vector<Rgb> craft_colour; // by step, 0 before the first
    std::vector<bool> trails, last_discs;
    int trail_area = 0, disc_area = 0;

    opening_replay()
    {
        headless_allegro(16);
        arcade_srand(1);
        set_field_size(640, 480);
        hue = 0.0f;
        TestBitmap all(640, 480, 16), last(640, 480, 16);
        init();
        for (int step = 0; step < FIRST_HIT_STEP; step++) {
            if (step > 0 && !logic())
                ADD_FAILURE() << "the replayed opening was hit early, in step " << step;
            craft_colour.push_back(as_16_bit(record_colour(*player)));
            draw(all);
        }
        draw(last);
        if (logic())
            ADD_FAILURE() << "the replayed opening was not hit in step " << FIRST_HIT_STEP;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                trails.push_back(pixel_rgb(all, x, y) != BLACK);
                last_discs.push_back(pixel_rgb(last, x, y) != BLACK);
                trail_area += trails.back();
                disc_area += last_discs.back();
            }
    }

    // The first step whose craft colour is nearest to c, or -1 when none is near.
    int step_of(Rgb c) const
    {
        int best = -1, best_d = 13;
        for (int k = 0; k < static_cast<int>(craft_colour.size()); k++) {
            Rgb e = craft_colour[k];
            int d = std::abs(e.r - c.r) + std::abs(e.g - c.g) + std::abs(e.b - c.b);
            if (d < best_d) {
                best = k;
                best_d = d;
            }
        }
        return best;
    }
};

// The program in a private X server from the moment its window appears, with no wait for input to
// settle: for what needs no input.
class RockfieldFromStart : public ::testing::Test, protected GameWindowTest {
protected:
    void SetUp() override { launch(ROCKFIELD_PATH); }

    // True when the message box of the window holds the hit message.
    bool message_shown()
    {
        WindowShot box = grab_area(x.display(), win, BOX_X, BOX_Y, BOX_W, BOX_H);
        return box.w == BOX_W && hit_message_at(box, 0, 0);
    }

    // Waits until the window shows the craft in play, with no hit message.
    void wait_for_play()
    {
        bool in_play = wait_until(
            [&] {
                WindowShot c = grab_area(x.display(), win, CRAFT_X - 2, CRAFT_Y - 2, 5, 5);
                return c.w == 5 && pastel(c.at(2, 2)) && c.at(0, 2) == c.at(2, 2) && c.at(4, 2) == c.at(2, 2) &&
                       !message_shown();
            },
            10000);
        ASSERT_TRUE(in_play) << "no field with the craft in the middle was shown";
    }

    // Waits for input to settle, then holds Escape until the program ends, and expects it to end
    // by itself with status 0.
    void end_with_escape()
    {
        settle_input();
        GameWindowTest::end_with_escape();
    }
};

TEST_F(RockfieldFromStart, TheOpeningStepsAtTheTickRateLeavesTrailsAndIsHitInItsThirtyEighthStep)
{
    const opening_replay replay;
    ASSERT_LT(replay.disc_area * 10, replay.trail_area * 7) << "the replay's trails are too short to tell";

    // The craft sits still in the middle and its colour turns by one step each tick: the moment each
    // step's colour first shows, against its step, gives the tick period.
    std::vector<double> first_seen(FIRST_HIT_STEP, -1);
    bool hit = false;
    double until = now_ms() + 20000;
    while (!hit && now_ms() < until) {
        WindowShot centre = grab_area(x.display(), win, CRAFT_X, CRAFT_Y, 1, 1);
        double t = now_ms();
        WindowShot box = grab_area(x.display(), win, BOX_X, BOX_Y, BOX_W, BOX_H);
        ASSERT_EQ(centre.w, 1) << "the window could not be read";
        hit = box.w == BOX_W && hit_message_at(box, 0, 0);
        int step = replay.step_of(centre.at(0, 0));
        if (!hit && step >= 0 && first_seen[step] < 0)
            first_seen[step] = t;
    }
    ASSERT_TRUE(hit) << "the craft was never hit: no \"You got hit!\" message came";
    WindowShot at_hit = grab(x.display(), win);
    ASSERT_TRUE(hit_message(at_hit)) << "the hit message went before the pause could have ended";

    std::vector<double> ks, ts;
    for (int k = 0; k < FIRST_HIT_STEP; k++)
        if (first_seen[k] >= 0) {
            ks.push_back(k);
            ts.push_back(first_seen[k]);
        }
    std::ostringstream seen;
    for (size_t i = 0; i < ks.size(); i++)
        seen << " " << ks[i] << "@" << static_cast<int>(ts[i] - ts[0]);
    ASSERT_GE(ks.size(), 10u) << "too few of the craft's colours were seen:" << seen.str();
    ASSERT_GE(ks.back() - ks.front(), 15) << "the craft's colours seen span too few steps:" << seen.str();
    // A step's colour can only be seen late (the window is read between steps, and later still on a
    // busy machine), never early: the period is the slope through the least late readings, found
    // as the upper edge of the times turned negative.
    std::vector<double> negated(ts.size());
    for (size_t i = 0; i < ts.size(); i++)
        negated[i] = -ts[i];
    double slope = -least_squares_slope(ks, ts);
    for (int round = 0; round < EDGE_ROUNDS; round++)
        slope = upper_edge_slope(ks, negated, slope);
    double period = -slope;
    RecordProperty("tick_period_us", static_cast<int>(period * 1000));
    RecordProperty("craft_steps_seen", seen.str());
    EXPECT_GT(period, TICK_MS - 2.5) << "steps come faster than one per 33333 timer units:" << seen.str();
    EXPECT_LT(period, TICK_MS + 3.5) << "steps come slower than one per 33333 timer units:" << seen.str();

    // Every frame drawn before the hit stays in the picture: the window holds the discs of the
    // field's steps, not the last ones alone.
    int lit = 0, lit_on_trails = 0, lit_elsewhere = 0, trail_area = 0;
    for (int y = 0; y < 480; y++)
        for (int xx = 0; xx < 640; xx++) {
            if (xx >= BOX_X && xx < BOX_X + BOX_W && y >= BOX_Y && y < BOX_Y + BOX_H)
                continue;
            size_t i = static_cast<size_t>(y) * 640 + xx;
            bool on = at_hit.at(xx, y) != BLACK;
            lit += on;
            trail_area += replay.trails[i];
            if (on && replay.trails[i])
                lit_on_trails++;
            else if (on)
                lit_elsewhere++;
        }
    EXPECT_EQ(lit_elsewhere, 0) << "discs stand where the opening's field never went";
    // A busy machine may skip frames, the first ones too, so the picture need only be nearer to the
    // trails than to the last discs alone.
    EXPECT_GE(lit_on_trails * 2, trail_area + replay.disc_area)
        << "the picture at the hit lacks the trails: " << lit << " of " << trail_area << " pixels lit";
}

TEST_F(RockfieldFromStart, TheHitMessageStandsThroughTheOpeningsPausesUntilItsEighthFieldShows)
{
    ASSERT_TRUE(wait_until([&] { return message_shown(); }, 20000))
        << "the craft was never hit: no \"You got hit!\" message came";
    double hit_at = now_ms();
    WindowShot hit = grab(x.display(), win);
    ASSERT_TRUE(hit_message(hit)) << "the hit message went at once";
    EXPECT_TRUE(craft_in_the_middle(hit)) << "the craft is not in the middle under the message";

    // The trails hold many colours, but only as many levels per channel as 16-bit pixels have.
    std::set<int> reds, greens, blues;
    for (const Rgb &p : hit.pixels) {
        reds.insert(p.r);
        greens.insert(p.g);
        blues.insert(p.b);
    }
    EXPECT_GE(reds.size(), 8u);
    EXPECT_LE(reds.size(), 32u);
    EXPECT_LE(greens.size(), 64u);
    EXPECT_LE(blues.size(), 32u);

    // The message goes for good once field 8 shows: wait for the first moment from which the box
    // stays free of it for a second.
    const double expected = PAUSES_BEFORE_FIELD_8 * HIT_PAUSE_MS + FIELD_7_STEPS_SHOWN * TICK_MS;
    const double LASTING_MS = 1000;
    double gone_at = -1;
    ASSERT_TRUE(wait_until(
        [&] {
            if (message_shown())
                gone_at = -1;
            else if (gone_at < 0)
                gone_at = now_ms();
            return gone_at >= 0 && now_ms() - gone_at >= LASTING_MS;
        },
        static_cast<int>(expected) + FIELD_8_MS_SHOWN + 10000))
        << "the hit message stayed: no new field was shown for a second";
    double shown_for = gone_at - hit_at;
    EXPECT_GT(shown_for, expected - 300) << "the pauses after the hits were too short";
    EXPECT_LT(shown_for, expected + 1000) << "the pauses after the hits were too long";
    RecordProperty("message_ms", static_cast<int>(shown_for));
    WindowShot fresh = grab(x.display(), win);
    EXPECT_TRUE(craft_in_the_middle(fresh)) << "the new field's craft is not in the middle";
    EXPECT_TRUE(game().running());

    // Field 8 shows from its step 107 or 108, after the ticks of the pause, to its hit in step 234:
    // about 127 ticks.
    ASSERT_TRUE(wait_until([&] { return message_shown(); }, 10000)) << "field 8 was never hit";
    double field_8_ms = now_ms() - gone_at;
    EXPECT_GT(field_8_ms, FIELD_8_TICKS_SHOWN * TICK_MS - 250) << "field 8 went too soon: ticks come too fast";
    EXPECT_LT(field_8_ms, FIELD_8_TICKS_SHOWN * TICK_MS + 350) << "field 8 stayed too long: ticks come too slowly";
    RecordProperty("field_8_ms", static_cast<int>(field_8_ms));

    // A pause may be running: Escape is held until the program ends.
    end_with_escape();
}

// A termination request during play ends the program through its normal shut-down, with 128
// plus the signal's number, leaving no shared memory behind.
class RockfieldRequest : public RockfieldFromStart, public ::testing::WithParamInterface<TerminationSignal> {};

TEST_P(RockfieldRequest, DuringPlayEndsTheProgramWithItsStatus)
{
    wait_for_play();
    expect_clean_end_on_signal(game(), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(IntTermHup, RockfieldRequest, ::testing::ValuesIn(TERMINATION_SIGNALS));

TEST_F(RockfieldFromStart, ARequestDuringTheHitPauseEndsTheProgramWithoutWaitingOutThePause)
{
    ASSERT_TRUE(wait_until([&] { return message_shown(); }, 20000))
        << "the craft was never hit: no \"You got hit!\" message came";
    expect_clean_end_on_signal(game(), SIGTERM, 1000);
}

TEST_F(RockfieldFromStart, LosingTheDisplayEndsTheProgramWithOneLineAndStatusOne)
{
    wait_for_play();
    expect_clean_end_on_lost_display(x, game(), "rockfield");
}

// The program with input settled.
class RockfieldWindow : public ::testing::Test, protected GameWindowTest {
protected:
    void SetUp() override { start(ROCKFIELD_PATH); }
};

TEST_F(RockfieldWindow, EscapeAtOnceEndsWithStatusZero)
{
    end_with_escape();
}

TEST(RockfieldWithoutDisplay, PrintsOneLineAndExitsWithStatusOne)
{
    expect_startup_report_without_display(ROCKFIELD_PATH);
}

} // namespace
