// The frame's pacing: the catch-up of pending ticks (one step per tick, a bound per pass, Escape and
// the hit) and the loop of fields around it.

#include <algorithm>
#include <atomic>

#include "arcade_random.h"
#include "headless.h"
#include "rockfield_draw.h"
#include "rockfield_pace.h"
#include "rockfield_rules.h"

namespace {

struct catch_up_case {
    const char *name;
    int pending;
    int hit_at;    // the step that reports the hit; 0 none
    int escape_at; // Escape is held from before this step; 0 never, 1 before the first
    int asked_at;  // a termination request comes before this step; 0 never, 1 before the first
    int steps_run;
    catch_up_end end;
    int pending_after;
};

const catch_up_case CASES[] = {
    {"nothing pending", 0, 0, 0, 0, 0, catch_up_end::caught_up, 0},
    {"the backlog after a hit", 107, 0, 0, 0, 107, catch_up_end::caught_up, 0},
    {"exactly the bound", 256, 0, 0, 0, 256, catch_up_end::caught_up, 0},
    {"beyond the bound: the rest is dropped", 1000, 0, 0, 0, 256, catch_up_end::caught_up, 0},
    {"a hit in the fifth step", 10, 5, 0, 0, 5, catch_up_end::hit, 5},
    {"Escape held from the start", 10, 0, 1, 0, 0, catch_up_end::leave, 10},
    {"Escape pressed during the catch-up", 10, 0, 4, 0, 3, catch_up_end::leave, 7},
    {"a termination request before the catch-up", 10, 0, 0, 1, 0, catch_up_end::leave, 10},
    {"a termination request during the catch-up", 10, 0, 0, 6, 5, catch_up_end::leave, 5},
    {"a termination request after the last pending step", 3, 0, 0, 4, 3, catch_up_end::caught_up, 0},
};

TEST(CatchUp, RunsOneStepPerPendingTickWithinItsBound)
{
    headless_allegro(16);
    for (const catch_up_case &c : CASES) {
        SCOPED_TRACE(c.name);
        release_all_keys();
        std::atomic<int> pending{c.pending};
        int run = 0;
        bool asked = c.asked_at == 1;
        if (c.escape_at == 1)
            key[KEY_ESC] = 1;
        catch_up_end end = catch_up(
            pending,
            [&] {
                run++;
                if (c.escape_at > 1 && run == c.escape_at - 1)
                    key[KEY_ESC] = 1;
                if (c.asked_at > 1 && run == c.asked_at - 1)
                    asked = true;
                return run != c.hit_at;
            },
            [&] { return asked; });
        EXPECT_EQ(run, c.steps_run);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(pending.load(), c.pending_after);
    }
    release_all_keys();
}

// A scripted frame around play_fields: it counts what the loop calls, and each test says what the
// timer and the keys do at each call. The hit's pause adds the ticks a 3-second pause counts.
class FieldLoop : public ::testing::Test {
protected:
    static constexpr int PAUSE_TICKS = 107;
    static constexpr int MOST_SHOWS = 1000;
    const Rgb BLACK{0, 0, 0};

    std::atomic<int> ticks{0};
    int starts = 0, steps = 0, stops = 0, shows = 0;
    int hit_at_step = 0; // the step that hits the craft; 0 none
    bool escape_after_hit = false;
    bool request_after_hit = false;
    bool asked = false; // a termination request came
    std::function<void()> on_start = [] {};
    std::function<void()> on_show = [] {};

    void SetUp() override
    {
        headless_allegro(16);
        release_all_keys();
    }
    void TearDown() override { release_all_keys(); }

    // Runs play_fields with the scripted calls on the given back buffer.
    void play(BITMAP *back)
    {
        play_fields(ticks, back,
                    {[&] {
                         starts++;
                         on_start();
                     },
                     [&] {
                         steps++;
                         if (steps != hit_at_step)
                             return true;
                         ticks.fetch_add(PAUSE_TICKS);
                         if (escape_after_hit)
                             key[KEY_ESC] = 1;
                         if (request_after_hit)
                             asked = true;
                         return false;
                     },
                     [&] { stops++; },
                     [&](BITMAP *bmp) {
                         shows++;
                         clear_to_color(bmp, makecol(255, 255, 255));
                         on_show();
                         if (shows == MOST_SHOWS) {
                             ADD_FAILURE() << "the loop did not end";
                             key[KEY_ESC] = 1;
                         }
                     },
                     [&] { return asked; }});
    }
};

TEST_F(FieldLoop, ANewFieldStartsOnAClearedBufferAndRunsTheWholeBacklogBeforeItsFirstFrame)
{
    TestBitmap back(640, 480, 16);
    int black_at_second_start = -1, ticks_at_second_start = -1, steps_before_second_frame = -1;
    on_start = [&] {
        if (starts == 1) {
            ticks.store(2);
            return;
        }
        black_at_second_start = count_rgb(back, BLACK);
        ticks_at_second_start = ticks.load();
    };
    hit_at_step = 3;
    on_show = [&] {
        if (shows == 1)
            ticks.fetch_add(1); // the third step, which hits the craft
        else {
            steps_before_second_frame = steps - 3;
            key[KEY_ESC] = 1;
        }
    };
    play(back);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(black_at_second_start, 640 * 480) << "the first field's frame is cleared away";
    EXPECT_EQ(ticks_at_second_start, PAUSE_TICKS) << "the ticks of the pause are not reset";
    EXPECT_EQ(steps_before_second_frame, PAUSE_TICKS) << "the backlog runs at once";
    EXPECT_EQ(ticks.load(), 0);
}

TEST_F(FieldLoop, EscapeOrARequestWhenTheHitPauseEndsStillStartsTheNextFieldThenEndsWithoutAStep)
{
    for (bool by_request : {false, true}) {
        SCOPED_TRACE(by_request ? "a termination request" : "Escape");
        release_all_keys();
        starts = steps = stops = shows = 0;
        asked = false;
        TestBitmap back(640, 480, 16);
        on_start = [&] {
            if (starts == 1)
                ticks.store(1);
        };
        hit_at_step = 1;
        escape_after_hit = !by_request;
        request_after_hit = by_request;
        play(back);
        EXPECT_EQ(starts, 2) << "the next field is set up and its timer started";
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(steps, 1) << "no step of the new field runs";
        EXPECT_EQ(shows, 0);
        EXPECT_EQ(ticks.load(), PAUSE_TICKS);
    }
}

TEST_F(FieldLoop, ARequestBetweenPassesEndsPlayBeforeTheNextStepOrFrame)
{
    TestBitmap back(640, 480, 16);
    on_show = [&] {
        ticks.fetch_add(1);
        if (shows == 3)
            asked = true;
    };
    play(back);
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(ticks.load(), 1) << "the tick counted before the request is left";
}

// The hit pause on a scripted clock: each rest moves the clock on by what was asked plus an
// oversleep, and a termination request may come at a given time.
struct pause_case {
    const char *name;
    long oversleep;     // ms each rest sleeps beyond what it was asked
    long long asked_at; // the clock time from which a request stands; -1 never
    long long ends_at;  // the clock time when the pause returns
    int rests;
};

const pause_case PAUSE_CASES[] = {
    {"rests that keep time", 0, -1, 3000, 150},
    {"rests that oversleep by 7 ms end it 7 ms late at most", 7, -1, 3007, 112},
    {"a request cuts it short", 0, 1000, 1000, 50},
    {"a request before it", 0, 0, 0, 0},
};

TEST(HitPause, StandsStillThreeSecondsByTheClockInShortRestsUnlessAskedToEnd)
{
    for (const pause_case &c : PAUSE_CASES) {
        SCOPED_TRACE(c.name);
        long long clock = 0;
        int rests = 0;
        long longest = 0;
        hit_pause({[&] { return clock; },
                   [&](long ms) {
                       rests++;
                       longest = std::max(longest, ms);
                       clock += ms + c.oversleep;
                   },
                   [&] { return c.asked_at >= 0 && clock >= c.asked_at; }});
        EXPECT_EQ(clock, c.ends_at);
        EXPECT_EQ(rests, c.rests);
        EXPECT_LE(longest, HIT_PAUSE_SLICE_MS);
    }
}

} // namespace

namespace {

// The pixels that are not black.
int lit_pixels(BITMAP *bmp)
{
    return bmp->w * bmp->h - count_rgb(bmp, Rgb{0, 0, 0});
}

// True when the two bitmaps hold the same picture.
bool same_picture(BITMAP *a, BITMAP *b)
{
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (getpixel(a, x, y) != getpixel(b, x, y))
                return false;
    return true;
}

} // namespace

// The unseeded opening played by the real field step and frame drawing, one tick per pass, with a
// memory bitmap standing for the screen. The first field is hit in its 38th step.
TEST(RealFrame, EveryFramesDiscsStayAsTrailsUntilAHitClearsThePicture)
{
    const int FIRST_FIELD_HIT_STEP = 38;
    const int PAUSE_TICKS = 107;
    const int MOST_FRAMES = 1000;
    headless_allegro(16);
    release_all_keys();
    arcade_srand(1);
    set_field_size(640, 480);
    hue = 0.0f;
    show_hit = nullptr;
    TestBitmap back(640, 480, 16), shown(640, 480, 16), every_frame(640, 480, 16), last_only(640, 480, 16);
    std::atomic<int> ticks{0};
    int frames = 0, steps = 0, hits = 0, frames_after_hit = 0;
    bool trails_kept = false, new_field_on_black = false;
    int trail_area = 0, disc_area = 0;
    play_fields(ticks, back,
                {[&] { init(); },
                 [&] {
                     steps++;
                     if (logic())
                         return true;
                     hits++;
                     ticks.fetch_add(PAUSE_TICKS);
                     return false;
                 },
                 [] {},
                 [&](BITMAP *b) {
                     frames++;
                     show_frame(b, shown);
                     clear_bitmap(last_only);
                     draw(last_only);
                     if (hits == 0) {
                         draw(every_frame);
                         if (steps == FIRST_FIELD_HIT_STEP - 1) {
                             trails_kept = same_picture(shown, every_frame);
                             trail_area = lit_pixels(shown);
                             disc_area = lit_pixels(last_only);
                         }
                     } else if (++frames_after_hit == 1) {
                         new_field_on_black = same_picture(shown, last_only);
                     }
                     if (frames_after_hit > 0 || frames == MOST_FRAMES)
                         key[KEY_ESC] = 1;
                     ticks.fetch_add(1);
                 }});
    EXPECT_EQ(hits, 6) << "the opening's fields 1 to 6 are hit before field 7 is shown, as the window shows";
    EXPECT_EQ(frames, FIRST_FIELD_HIT_STEP + 1) << "one frame per pass of one step, none between the hits";
    EXPECT_TRUE(trails_kept) << "the shown picture is not every frame's discs drawn over each other";
    EXPECT_GT(trail_area, disc_area * 3 / 2) << "the trails cover much more than the last discs";
    EXPECT_TRUE(new_field_on_black) << "the first frame after the hits is not the new field alone on black";
    release_all_keys();
}
