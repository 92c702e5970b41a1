// The frame over a scripted machine: the catch-up of pending ticks (one step per tick, a bound per
// pass, Escape, a termination request and the hit), the hit's message and pause and the new field
// after it, and the passes that draw the field over its trails and show it.

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "field_fixture.h"
#include "rockfield_draw.h"
#include "rockfield_frame.h"

namespace {

const Rgb BLACK{0, 0, 0};

// A rock coming from the right at a pixel a step that reaches the craft of craft_at(320, 240) in
// the given step: the craft is tested before the rock moves, and finds it 36.5 pixels away.
rock rock_hitting_in_step(int step)
{
    return rock_at(356.5 + (step - 1), 240, ROCK_RADIUS, 1.0, PI);
}

// The steps run since the cooldown was last 0, no shot being fired: each step takes 1 from it.
int steps_run()
{
    return -tts;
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

// The pixels that are not black.
int lit_pixels(BITMAP *bmp)
{
    return bmp->w * bmp->h - count_rgb(bmp, BLACK);
}

struct catch_up_case {
    const char *name;
    int pending;
    int hit_at;    // the step in which a rock reaches the craft; 0 none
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

// A field of the craft alone, or with a rock that reaches it in a given step.
class CatchUp : public Field {};

// The check before each step reads Escape and then asks about a termination request; the request
// call is the test's hook between two steps. Escape put down while the check before step n - 1
// asks is seen by the check before step n.
TEST_F(CatchUp, RunsOneStepPerPendingTickWithinItsBound)
{
    for (const catch_up_case &c : CASES) {
        SCOPED_TRACE(c.name);
        release_all_keys();
        tts = 0;
        if (c.hit_at)
            place({craft_at(320, 240), rock_hitting_in_step(c.hit_at)});
        else
            place({craft_at(320, 240)});
        std::atomic<int> pending{c.pending};
        if (c.escape_at == 1)
            key[KEY_ESC] = 1;
        rockfield_calls calls;
        calls.ticks = &pending;
        calls.end_requested = [&] {
            if (c.escape_at > 1 && steps_run() == c.escape_at - 2)
                key[KEY_ESC] = 1;
            return c.asked_at > 0 && steps_run() >= c.asked_at - 1;
        };
        catch_up_end end = catch_up(calls);
        EXPECT_EQ(steps_run(), c.steps_run);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(pending.load(), c.pending_after);
    }
}

// The hit pause on a scripted clock: each rest moves the clock on by what was asked plus an
// oversleep, and a termination request may come at a given time.
struct pause_case {
    const char *name;
    long long oversleep; // ms each rest sleeps beyond what it was asked
    long long asked_at;  // the clock time from which a request stands; -1 never
    bool escape;         // Escape held all through
    long long ends_at;   // the clock time when the pause returns
    int rests;
};

const pause_case PAUSE_CASES[] = {
    {"rests that keep time", 0, -1, false, 3000, 150},
    {"rests that oversleep by 7 ms end it 7 ms late at most", 7, -1, false, 3007, 112},
    {"a request cuts it short", 0, 1000, false, 1000, 50},
    {"a request before it", 0, 0, false, 0, 0},
    {"Escape does not cut it short", 0, -1, true, 3000, 150},
};

// No keys held but those a case holds.
class HitPause : public Field {};

TEST_F(HitPause, StandsStillThreeSecondsByTheClockInShortRestsUnlessAskedToEnd)
{
    for (const pause_case &c : PAUSE_CASES) {
        SCOPED_TRACE(c.name);
        key[KEY_ESC] = c.escape;
        long long clock = 0;
        int rests = 0;
        unsigned int longest = 0;
        rockfield_calls calls;
        calls.now = [&] { return clock; };
        calls.rest = [&](unsigned int ms) {
            rests++;
            longest = std::max(longest, ms);
            clock += ms + c.oversleep;
        };
        calls.end_requested = [&] { return c.asked_at >= 0 && clock >= c.asked_at; };
        hit_pause(calls);
        EXPECT_EQ(clock, c.ends_at);
        EXPECT_EQ(rests, c.rests);
        EXPECT_LE(longest, HIT_PAUSE_SLICE_MS);
    }
}

// A scripted machine around run_frames: a clock that only rests move on, a tick timer that counts
// by that clock while it runs, a display that each shown frame is copied to, and a log of what
// the frame asked for ("start", "show", "pause" for a run of rests, "stop"). Each test says what
// happens at each call.
class Frame : public Field {
protected:
    static constexpr int PAUSE_TICKS = 107; // what the timer counts in a 3-second pause
    static constexpr int MOST_SHOWS = 1000;

    TestBitmap back{640, 480, 16}, display{640, 480, 16};
    std::atomic<int> pending{0};
    long long clock = 0;
    long long asked_at = -1; // the clock time from which a termination request stands; -1 never
    bool timer_running = false;
    long long timer_started = 0;
    int timer_counted = 0;
    int shows = 0, stops = 0;
    std::vector<std::string> log;
    std::function<void()> on_start = [] {}, on_show = [] {}, on_pause = [] {}, on_stop = [] {};

    // Adds the ticks the running timer has counted by the clock since it was started.
    void count_ticks()
    {
        if (!timer_running)
            return;
        int counted = static_cast<int>((clock - timer_started) * TIMERS_PER_SECOND / (TICK_PERIOD * 1000));
        pending.fetch_add(counted - timer_counted);
        timer_counted = counted;
    }

    // Runs run_frames on the scripted machine.
    void play()
    {
        rockfield_calls calls;
        calls.ticks = &pending;
        calls.now = [&] { return clock; };
        calls.rest = [&](unsigned int ms) {
            if (log.empty() || log.back() != "pause") {
                log.push_back("pause");
                on_pause();
            }
            clock += ms;
            count_ticks();
        };
        calls.show = [&](BITMAP *frame) {
            log.push_back("show");
            blit(frame, display, 0, 0, 0, 0, 640, 480);
            shows++;
            on_show();
            if (shows == MOST_SHOWS) {
                ADD_FAILURE() << "the loop did not end";
                asked_at = 0;               // every test of leaving now ends the loop
                pending.store(MOST_SHOWS); // even one made only before a step
            }
        };
        calls.end_requested = [&] { return asked_at >= 0 && clock >= asked_at; };
        calls.start_timer = [&] {
            log.push_back("start");
            timer_running = true;
            timer_started = clock;
            timer_counted = 0;
            on_start();
        };
        calls.stop_timer = [&] {
            log.push_back("stop");
            timer_running = false;
            stops++;
            on_stop();
        };
        run_frames(back, display, calls);
    }

    // True when the field is one init has just built: the craft at rest in the middle, then the
    // rocks.
    static bool new_field()
    {
        return rocks.size() == 1 + ROCKS_PER_FIELD && player == &rocks.front() && player->x == 320 &&
               player->y == 240 && player->speed == 0 && tts == 0;
    }
};

TEST_F(Frame, AHitShowsTheMessageOnTheDisplayPausesStopsTheTimerClearsTheBufferThenStartsANewField)
{
    TestBitmap first_frame(640, 480, 16), message_over_it(640, 480, 16), new_field_alone(640, 480, 16);
    int starts = 0;
    bool message_at_pause = false, back_kept_at_pause = false, back_kept_at_stop = false;
    bool back_black_at_start = false, message_kept_at_start = false, fresh_field_at_start = false;
    bool hit_field_at_stop = false, new_field_shown = false;
    long long clock_at_pause = -1, clock_at_stop = -1;
    int pending_at_start = -1, steps_before_second_frame = -1;
    on_start = [&] {
        if (++starts == 1) {
            place({craft_at(320, 240), rock_hitting_in_step(3)});
            pending.store(2);
            return;
        }
        back_black_at_start = count_rgb(back, BLACK) == 640 * 480;
        message_kept_at_start = same_picture(display, message_over_it);
        fresh_field_at_start = new_field();
        pending_at_start = pending.load();
        place({craft_at(320, 240)});
    };
    on_show = [&] {
        if (shows == 1) {
            blit(display, first_frame, 0, 0, 0, 0, 640, 480);
            blit(display, message_over_it, 0, 0, 0, 0, 640, 480);
            draw_hit_message(message_over_it);
            pending.fetch_add(1); // the third step, which hits the craft
            return;
        }
        steps_before_second_frame = steps_run();
        draw(new_field_alone);
        new_field_shown = same_picture(display, new_field_alone);
        key[KEY_ESC] = 1;
    };
    on_pause = [&] {
        clock_at_pause = clock;
        message_at_pause = same_picture(display, message_over_it);
        back_kept_at_pause = same_picture(back, first_frame);
    };
    on_stop = [&] {
        clock_at_stop = clock;
        back_kept_at_stop = same_picture(back, first_frame);
        hit_field_at_stop = rocks.size() == 2 && steps_run() == 3;
    };
    play();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "show", "pause", "stop", "start", "show"}));
    ASSERT_GT(lit_pixels(first_frame), 0);
    EXPECT_TRUE(message_at_pause) << "the message is not over the last frame on the display when the pause begins";
    EXPECT_TRUE(back_kept_at_pause) << "the back buffer changed before the pause";
    EXPECT_EQ(clock_at_pause, 0);
    EXPECT_EQ(clock_at_stop, HIT_PAUSE_MS) << "the timer stopped before the pause was over";
    EXPECT_TRUE(back_kept_at_stop) << "the back buffer changed before the timer stopped";
    EXPECT_TRUE(hit_field_at_stop) << "the field changed before the timer stopped";
    EXPECT_TRUE(back_black_at_start) << "the back buffer is not cleared when the new field's timer starts";
    EXPECT_TRUE(fresh_field_at_start) << "the new field is not built before its timer starts";
    EXPECT_TRUE(message_kept_at_start) << "something was shown between the hit and the new field";
    EXPECT_EQ(pending_at_start, PAUSE_TICKS) << "the ticks of the pause are not kept";
    EXPECT_EQ(steps_before_second_frame, PAUSE_TICKS) << "the backlog does not run at once";
    EXPECT_TRUE(new_field_shown) << "the new field's first frame is not the field alone on black";
    EXPECT_EQ(pending.load(), 0);
}

TEST_F(Frame, EscapeOrARequestDuringTheHitPauseStillStartsTheNextFieldThenEndsWithoutAStep)
{
    struct ending {
        const char *name;
        bool escape;        // Escape goes down as the pause begins
        long long asked_at; // a termination request from this clock time; -1 never
        long long pause_ms; // how long the pause lasts
        int ticks_left;     // what the timer counted in it
    };
    const ending ENDINGS[] = {
        {"Escape, which lets the pause run out", true, -1, 3000, PAUSE_TICKS},
        {"a termination request, which cuts it short", false, 1000, 1000, 35},
    };
    for (const ending &e : ENDINGS) {
        SCOPED_TRACE(e.name);
        release_all_keys();
        log.clear();
        clock = 0;
        asked_at = e.asked_at;
        shows = stops = 0;
        pending.store(0);
        int starts = 0;
        long long clock_at_stop = -1;
        on_start = [&] {
            if (++starts == 1) {
                place({craft_at(320, 240), rock_hitting_in_step(1)});
                pending.store(1);
            }
        };
        on_pause = [&] {
            if (e.escape)
                key[KEY_ESC] = 1;
        };
        on_stop = [&] { clock_at_stop = clock; };
        play();
        EXPECT_EQ(log, (std::vector<std::string>{"start", "pause", "stop", "start"}))
            << "the next field is set up and its timer started, and nothing is shown";
        EXPECT_EQ(clock_at_stop, e.pause_ms);
        EXPECT_TRUE(new_field()) << "a step of the new field ran";
        EXPECT_EQ(steps_run(), 0);
        EXPECT_EQ(pending.load(), e.ticks_left);
    }
}

TEST_F(Frame, EveryPassShowsAFrameAndARequestBetweenPassesEndsPlayBeforeTheNextStepOrFrame)
{
    on_start = [&] { place({craft_at(320, 240)}); };
    on_show = [&] {
        pending.fetch_add(1);
        if (shows == 3)
            asked_at = 0;
    };
    play();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "show", "show", "show"}));
    EXPECT_EQ(steps_run(), 2);
    EXPECT_EQ(pending.load(), 1) << "the tick counted before the request is left";
}

// The unseeded opening played by the real frame, one tick per pass. The first field is hit in its
// 38th step; fields 2 to 6 are hit while catching up on the ticks of the pauses.
TEST_F(Frame, EveryFramesDiscsStayAsTrailsUntilAHitClearsThePicture)
{
    const int FIRST_FIELD_HIT_STEP = 38;
    TestBitmap every_frame(640, 480, 16), last_only(640, 480, 16);
    int frames_after_hit = 0;
    bool trails_kept = false, new_field_on_black = false;
    int trail_area = 0, disc_area = 0;
    on_show = [&] {
        clear_bitmap(last_only);
        draw(last_only);
        if (stops == 0) {
            draw(every_frame);
            if (steps_run() == FIRST_FIELD_HIT_STEP - 1) {
                trails_kept = same_picture(display, every_frame);
                trail_area = lit_pixels(display);
                disc_area = lit_pixels(last_only);
            }
        } else if (++frames_after_hit == 1) {
            new_field_on_black = same_picture(display, last_only);
        }
        if (frames_after_hit > 0)
            key[KEY_ESC] = 1;
        pending.fetch_add(1);
    };
    play();
    EXPECT_EQ(stops, 6) << "the opening's fields 1 to 6 are hit before field 7 is shown, as the window shows";
    EXPECT_EQ(shows, FIRST_FIELD_HIT_STEP + 1) << "one frame per pass of one step, none between the hits";
    EXPECT_EQ(std::count(log.begin(), log.end(), "pause"), 6) << "one message and pause per hit";
    EXPECT_TRUE(trails_kept) << "the shown picture is not every frame's discs drawn over each other";
    EXPECT_GT(trail_area, disc_area * 3 / 2) << "the trails cover much more than the last discs";
    EXPECT_TRUE(new_field_on_black) << "the first frame after the hits is not the new field alone on black";
}

} // namespace
