// The page's keyboard, mouse, timer and screen drivers and their turns (web/allegro/src), built
// natively against the system's Allegro and installed the way Allegro installs drivers, run
// against the scripted page of fake_page.cpp: when input reaches key[] and mouse_b, how long the
// polls, rests and waits sleep, and how the timer's callbacks follow the page's clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_page.h"
#include "headless.h"
#include "page_drivers.h"

extern "C" {
#include "web_turns.h"
}

namespace {

// How the turns and the drivers behave, in the page's milliseconds.
const double POLL_WAIT_MOST_MS = 250.0;
const double SHORTEST_REST_MS = 4.0;
const double HELD_RELEASE_MOST_MS = 100.0;
const double LONGEST_COUNTED_GAP_MS = 250.0;
const double MARGIN_LEAST_MS = 0.5;
const int LATENESSES_KEPT = 32;

// How near a measured time must be to the expected one: some readings of the clock.
const double NEAR_MS = 0.02;
// A screen small enough to convert at every frame without cost.
const int CANVAS_W = 64, CANVAS_H = 48;

// The timer's callback, counting its calls.
volatile int ticks_run = 0;
void count_tick()
{
    ticks_run = ticks_run + 1;
}

// The page's drivers, one list for each kind.
_DRIVER_INFO timer_list[] = {{TIMER_WEB, &timer_web, TRUE}, {0, nullptr, 0}};
_DRIVER_INFO keyboard_list[] = {{KEYBOARD_WEB, &keyboard_web, TRUE}, {0, nullptr, 0}};
_DRIVER_INFO mouse_list[] = {{MOUSE_WEB, &mouse_web, TRUE}, {0, nullptr, 0}};
_DRIVER_INFO gfx_list[] = {{GFX_WEB, &gfx_web, TRUE}, {0, nullptr, 0}};

// Hands install_timer, install_keyboard and the others a list, as a system driver does.
template <_DRIVER_INFO *list>
_DRIVER_INFO *driver_list()
{
    return list;
}

// The timer's lock: the page has one thread, so there is nothing to lock.
void *make_lock()
{
    static int lock;
    return &lock;
}

// Takes, leaves or frees the timer's lock: nothing to do.
void no_lock(void *) {}

// rest(0): the page's system driver gives the page a turn.
void yield_to_page()
{
    _web_yield();
}

// A row of a table names its test.
template <class Case>
std::string row_name(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.id;
}

// The controls pressed now: E for Enter, A, B, and L for the left mouse button.
std::string pressed()
{
    std::string s;
    if (key[KEY_ENTER])
        s += 'E';
    if (key[KEY_A])
        s += 'A';
    if (key[KEY_B])
        s += 'B';
    if (mouse_b & 1)
        s += 'L';
    return s;
}

// Allegro without a system of its own, given the page's drivers as a system driver would; each
// test starts a program afresh on a fresh page with the timer, keyboard and mouse installed.
class PageDrivers : public ::testing::Test {
protected:
    // Starts the program: Allegro, the page, the turns, the timer, keyboard and mouse.
    void SetUp() override
    {
        headless_allegro(32);
        system_driver->timer_drivers = driver_list<timer_list>;
        system_driver->keyboard_drivers = driver_list<keyboard_list>;
        system_driver->mouse_drivers = driver_list<mouse_list>;
        system_driver->gfx_drivers = driver_list<gfx_list>;
        system_driver->create_mutex = make_lock;
        system_driver->destroy_mutex = no_lock;
        system_driver->lock_mutex = no_lock;
        system_driver->unlock_mutex = no_lock;
        system_driver->yield_timeslice = yield_to_page;
        page.reset();
        _web_turns_reset();
        ticks_run = 0;
        ASSERT_EQ(install_timer(), 0);
        ASSERT_EQ(install_keyboard(), 0);
        ASSERT_GE(install_mouse(), 0);
    }

    // Ends the program's screen, mouse, keyboard and timer.
    void TearDown() override
    {
        if (screen) {
            destroy_bitmap(picture);
            picture = nullptr;
            set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        }
        remove_mouse();
        remove_keyboard();
        remove_timer();
    }

    // Sets the page's screen and a picture to copy to it.
    void open_screen()
    {
        ASSERT_EQ(set_gfx_mode(GFX_WEB, CANVAS_W, CANVAS_H, 0, 0), 0) << allegro_error;
        picture = create_bitmap(CANVAS_W, CANVAS_H);
        ASSERT_NE(picture, nullptr);
        clear_to_color(picture, makecol(200, 100, 50));
    }

    // Shows a finished picture as a game does: copied from memory to the screen.
    void show_picture()
    {
        page.doing = "picture";
        blit(picture, screen, 0, 0, 0, 0, CANVAS_W, CANVAS_H);
    }

    // Polls the keyboard; returns how long it slept.
    double poll()
    {
        page.doing = "poll";
        double before = page.now;
        poll_keyboard();
        return page.now - before;
    }

    // Rests; returns how long it slept.
    double rest_for(unsigned int ms)
    {
        page.doing = "rest";
        double before = page.now;
        rest(ms);
        return page.now - before;
    }

    BITMAP *picture = nullptr;
};

// A key or button event queued at a time from the start.
struct Posted {
    double at;
    int kind, code;
};

// Each poll hands over what came, but a release not before the program came back after a poll.
struct PollCase {
    const char *id;
    std::vector<Posted> events;
    std::vector<std::string> after_each_poll; // pressed() after each poll
};

const PollCase POLL_CASES[] = {
    // Both in one task of the page: the press at the first poll, the release at the next.
    {"TapBeforeAPoll", {{10, WEB_KEY_DOWN, KEY_ENTER}, {10, WEB_KEY_UP, KEY_ENTER}}, {"E", ""}},
    // The poll after one that handed over input runs on: the release comes at the one after.
    {"PressPollThenRelease", {{10, WEB_KEY_DOWN, KEY_ENTER}, {30, WEB_KEY_UP, KEY_ENTER}}, {"E", "E", ""}},
    {"ClickBeforeAPoll", {{10, WEB_BUTTON_DOWN, 0}, {10, WEB_BUTTON_UP, 0}}, {"L", ""}},
    // A held release holds back the later events of its own key only.
    {"HeldReleaseLetsAnotherKeyPress",
     {{10, WEB_KEY_DOWN, KEY_A}, {10, WEB_KEY_UP, KEY_A}, {10, WEB_KEY_DOWN, KEY_B}}, {"AB", "B"}},
    {"HeldReleaseLetsAnotherKeyRelease",
     {{5, WEB_KEY_DOWN, KEY_B}, {10, WEB_KEY_DOWN, KEY_A}, {10, WEB_KEY_UP, KEY_A}, {10, WEB_KEY_UP, KEY_B}},
     {"B", "B", "A", ""}},
    // Two taps in one task: the second press follows the first release, its release the next poll.
    {"TwoTapsBeforeAPoll",
     {{10, WEB_KEY_DOWN, KEY_A}, {10, WEB_KEY_UP, KEY_A}, {10, WEB_KEY_DOWN, KEY_A}, {10, WEB_KEY_UP, KEY_A}},
     {"A", "A", ""}},
};

class EachPoll : public PageDrivers, public ::testing::WithParamInterface<PollCase> {};

TEST_P(EachPoll, HandsOverWhatTheProgramMaySeeNow)
{
    const PollCase &c = GetParam();
    for (const Posted &e : c.events)
        page.post(e.at, e.kind, e.code);
    for (size_t i = 0; i < c.after_each_poll.size(); i++) {
        poll();
        EXPECT_EQ(pressed(), c.after_each_poll[i]) << "after poll " << i + 1 << ", at " << page.elapsed() << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Polls, EachPoll, ::testing::ValuesIn(POLL_CASES), row_name<PollCase>);

TEST_F(PageDrivers, ManyTapsEachComeUpAndGoWithinAFewPolls)
{
    // Past the range of a 16-bit count of the program's returns from polls; one poll first, so
    // that the presses come at odd counts, as the largest count of an unsigned type is. The polls
    // after one that handed over input run on, so a tap comes up within a few polls.
    const int TAPS = 40000;
    const double TAP_GAP_MS = 1.5 * POLL_WAIT_MOST_MS;
    const int POLLS_TO_A_TAP = 4;
    poll();
    for (int i = 0; i < TAPS; i++) {
        double at = POLL_WAIT_MOST_MS + 10 + i * TAP_GAP_MS;
        page.post(at, WEB_KEY_DOWN, KEY_ENTER);
        page.post(at, WEB_KEY_UP, KEY_ENTER);
    }
    int wrong = 0;
    for (int i = 0; i < TAPS; i++) {
        std::string down;
        for (int polls = 0; polls < POLLS_TO_A_TAP && down != "E"; polls++) {
            poll();
            down = pressed();
        }
        poll();
        if (down != "E" || pressed() != "") {
            if (++wrong <= 3)
                ADD_FAILURE() << "tap " << i << ": after its polls \"" << down << "\", \"" << pressed() << "\"";
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A program that only rests: the release waits for a tick the program came back from, or until
// HELD_RELEASE_MOST_MS after the press was handed over.
struct RestingCase {
    const char *id;
    long tick;                  // the callback's period in timer units, 0: none
    double up_least, up_most;   // when the key is up, after it was first seen down
};

const double REST_STEP_MS = 7;  // so that the rests' ends never meet the hundred milliseconds
const double TICK_10_MS = MSEC_TO_TIMER(10) * 1000.0 / TIMERS_PER_SECOND;

const RestingCase RESTING_CASES[] = {
    {"NoCallback", 0, HELD_RELEASE_MOST_MS, HELD_RELEASE_MOST_MS + REST_STEP_MS},
    {"ACallbackEvery10ms", MSEC_TO_TIMER(10), REST_STEP_MS, TICK_10_MS + 2 * REST_STEP_MS},
};

class AProgramThatOnlyRests : public PageDrivers, public ::testing::WithParamInterface<RestingCase> {};

TEST_P(AProgramThatOnlyRests, SeesATapDownThenUp)
{
    const RestingCase &c = GetParam();
    if (c.tick) {
        ASSERT_EQ(install_int_ex(count_tick, c.tick), 0);
    }
    page.post(5, WEB_KEY_DOWN, KEY_ENTER);
    page.post(5, WEB_KEY_UP, KEY_ENTER);
    double down_at = -1, up_at = -1;
    while (page.elapsed() < 3 * HELD_RELEASE_MOST_MS && up_at < 0) {
        EXPECT_NEAR(rest_for(REST_STEP_MS), REST_STEP_MS, NEAR_MS);
        if (key[KEY_ENTER] && down_at < 0)
            down_at = page.elapsed();
        if (!key[KEY_ENTER] && down_at >= 0)
            up_at = page.elapsed();
    }
    ASSERT_GE(down_at, 0) << "the press never came";
    ASSERT_GE(up_at, 0) << "the release never came";
    EXPECT_GE(up_at - down_at, c.up_least);
    EXPECT_LE(up_at - down_at, c.up_most);
}

INSTANTIATE_TEST_SUITE_P(Rests, AProgramThatOnlyRests, ::testing::ValuesIn(RESTING_CASES), row_name<RestingCase>);

// A loop that shows a picture and then polls several times, sleeping nowhere (a tick runs before
// every poll): a tap that came in the page's turn of a picture or of a poll is seen by every read
// up to the next picture, and is up at the first read after it.
struct PicturesCase {
    const char *id;
    double tap_at;
    const char *comes_during; // where the page's turn that takes the tap is
};

const PicturesCase PICTURES_CASES[] = {
    {"TapInAPicturesTurn", 50, "picture"},
    {"TapInAPollsTurn", 101, "poll"},
};

class AProgramShowingPictures : public PageDrivers, public ::testing::WithParamInterface<PicturesCase> {};

TEST_P(AProgramShowingPictures, SeesATapUntilThePictureAfterIt)
{
    const PicturesCase &c = GetParam();
    const double WORK_MS = 6;     // between the steps of a pass
    const int POLLS_A_PASS = 3;
    const int PASSES = 30;
    open_screen();
    ASSERT_EQ(install_int_ex(count_tick, MSEC_TO_TIMER(1)), 0); // ticks at every poll: no poll waits
    page.post(c.tap_at, WEB_KEY_DOWN, KEY_ENTER);
    page.post(c.tap_at, WEB_KEY_UP, KEY_ENTER);

    std::vector<std::vector<bool>> reads(PASSES); // key[KEY_ENTER] after each poll, by pass
    for (int pass = 0; pass < PASSES; pass++) {
        page.spend(WORK_MS);
        show_picture();
        for (int i = 0; i < POLLS_A_PASS; i++) {
            page.spend(WORK_MS);
            EXPECT_LT(poll(), NEAR_MS) << "a poll slept";
            reads[pass].push_back(key[KEY_ENTER] != 0);
        }
    }
    ASSERT_EQ(page.events[0].came_during, c.comes_during);

    int pass = 0, i = 0;
    while (pass < PASSES && !reads[pass][i]) {
        if (++i == POLLS_A_PASS) {
            i = 0;
            pass++;
        }
    }
    ASSERT_LT(pass, PASSES - 1) << "no read saw the tap";
    for (; i < POLLS_A_PASS; i++)
        EXPECT_TRUE(reads[pass][i]) << "pass " << pass << ", read " << i + 1 << " before the next picture";
    EXPECT_FALSE(reads[pass + 1][0]) << "the first read after the next picture";
}

INSTANTIATE_TEST_SUITE_P(Pictures, AProgramShowingPictures, ::testing::ValuesIn(PICTURES_CASES), row_name<PicturesCase>);

// A poll sleeps when no picture was shown, no input handed over and no tick has run since the last
// that the program has not polled for: until input, the next tick or (with a changed screen) the
// next frame, or POLL_WAIT_MOST_MS.
struct WaitingCase {
    const char *id;
    long tick;              // the callback's period in timer units, 0: none
    double input_at;        // a key pressed at this time, below 0: none
    const char *steps;      // p: a poll, b: a picture shown, d: a line drawn on the screen, r: rest(12)
    std::vector<double> poll_sleeps;
};

const double FRAME_MS = 1000.0 / FRAMES_PER_SECOND;

const WaitingCase WAITING_CASES[] = {
    {"NothingToWaitFor", 0, -1, "pp", {POLL_WAIT_MOST_MS, POLL_WAIT_MOST_MS}},
    {"InputComes", 0, 20, "ppp", {20, 0, POLL_WAIT_MOST_MS}},
    {"TheNextTick", MSEC_TO_TIMER(10), -1, "ppp", {TICK_10_MS, 0, TICK_10_MS}},
    {"ATickRunInARest", MSEC_TO_TIMER(10), -1, "rpp", {0, 2 * TICK_10_MS - 12}},
    {"APictureShown", 0, -1, "bpp", {0, POLL_WAIT_MOST_MS}},
    {"AChangedScreen", 0, 5, "ppdp", {5, 0, FRAME_MS - 5}},
};

class APoll : public PageDrivers, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(APoll, SleepsOnlyWhenNothingCameSinceTheLast)
{
    const WaitingCase &c = GetParam();
    open_screen();
    if (c.tick) {
        ASSERT_EQ(install_int_ex(count_tick, c.tick), 0);
    }
    if (c.input_at >= 0)
        page.post(c.input_at, WEB_KEY_DOWN, KEY_ENTER);
    std::vector<double> slept;
    for (const char *s = c.steps; *s; s++) {
        switch (*s) {
            case 'p':
                slept.push_back(poll());
                break;
            case 'b':
                show_picture();
                break;
            case 'd':
                hline(screen, 0, 0, CANVAS_W - 1, makecol(255, 255, 255));
                break;
            case 'r':
                rest_for(12);
                break;
        }
    }
    ASSERT_EQ(slept.size(), c.poll_sleeps.size());
    for (size_t i = 0; i < slept.size(); i++)
        EXPECT_NEAR(slept[i], c.poll_sleeps[i], NEAR_MS) << "poll " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Waits, APoll, ::testing::ValuesIn(WAITING_CASES), row_name<WaitingCase>);

// A short rest sleeps SHORTEST_REST_MS, or until the timer's next tick when that comes sooner (but
// never less than asked); a longer one as long as asked.
struct RestCase {
    const char *id;
    unsigned int ms;
    long tick;              // the callback's period in timer units, 0: none
    double into_period;     // the program works this long after installing it before resting
    double sleeps;
};

const RestCase REST_CASES[] = {
    {"Rest1", 1, 0, 0, SHORTEST_REST_MS},
    {"Rest2", 2, 0, 0, SHORTEST_REST_MS},
    {"Rest3", 3, 0, 0, SHORTEST_REST_MS},
    {"Rest1TickFar", 1, MSEC_TO_TIMER(10), 3, SHORTEST_REST_MS},
    {"Rest1TickSooner", 1, MSEC_TO_TIMER(10), 7, TICK_10_MS - 7},
    {"Rest2TickSooner", 2, MSEC_TO_TIMER(10), 7, TICK_10_MS - 7},
    {"Rest2TickSoonerThanAsked", 2, MSEC_TO_TIMER(10), 9, 2},
    {"Rest5", 5, 0, 0, 5},
    {"Rest5TickSooner", 5, MSEC_TO_TIMER(10), 7, 5},
};

class ARest : public PageDrivers, public ::testing::WithParamInterface<RestCase> {};

TEST_P(ARest, SleepsAtLeastAShortWhile)
{
    const RestCase &c = GetParam();
    if (c.tick) {
        ASSERT_EQ(install_int_ex(count_tick, c.tick), 0);
    }
    page.spend(c.into_period);
    EXPECT_NEAR(rest_for(c.ms), c.sleeps, NEAR_MS);
}

INSTANTIATE_TEST_SUITE_P(Rests, ARest, ::testing::ValuesIn(REST_CASES), row_name<RestCase>);

TEST_F(PageDrivers, RestZeroGivesThePageATurnWithoutSleeping)
{
    page.post(0, WEB_KEY_DOWN, KEY_ENTER);
    EXPECT_NEAR(rest_for(0), 0, NEAR_MS);
    ASSERT_EQ(page.sleeps.size(), 1u);
    EXPECT_EQ(page.sleeps[0].ms, 0);
    EXPECT_EQ(pressed(), "E") << "the input that came in the turn";
}

// The callbacks follow the page's clock, however the program sleeps.
struct TimerCase {
    const char *id;
    long tick;              // the callback's period in timer units
    unsigned int step;      // the program rests this long at a time
    double installed_after; // the program works this long after installing the timer
};

const TimerCase TIMER_CASES[] = {
    {"Every10msInRestsOf7", MSEC_TO_TIMER(10), 7, 0},
    {"SixtyASecondInRestsOf5", BPS_TO_TIMER(60), 5, 0},
    {"EveryMsInRestsOf3", MSEC_TO_TIMER(1), 3, 0},
    {"Every25msInRestsOf100", MSEC_TO_TIMER(25), 100, 0},
    {"Every10msInstalledLater", MSEC_TO_TIMER(10), 7, 40},
};

class TheTimer : public PageDrivers, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TheTimer, CallsBackAsOftenAsTheClockSays)
{
    const TimerCase &c = GetParam();
    const double RUN_MS = 1000;
    page.spend(c.installed_after);
    double from = page.now;
    ASSERT_EQ(install_int_ex(count_tick, c.tick), 0);
    while (page.now - from < RUN_MS)
        rest_for(c.step);
    double period = c.tick * 1000.0 / TIMERS_PER_SECOND;
    EXPECT_NEAR(ticks_run, static_cast<int>((page.now - from) / period), 1);
    EXPECT_EQ(page.counts[WEB_COUNT_TICKS], ticks_run);
}

INSTANTIATE_TEST_SUITE_P(Ticks, TheTimer, ::testing::ValuesIn(TIMER_CASES), row_name<TimerCase>);

TEST_F(PageDrivers, AFrozenPageGivesNoBurstOfTicks)
{
    const unsigned int STEP_MS = 10;
    const double FREEZE_MS = 300, PERIOD_MS = TICK_10_MS;
    ASSERT_EQ(install_int_ex(count_tick, MSEC_TO_TIMER(10)), 0);
    for (int i = 0; i < 20; i++)
        rest_for(STEP_MS);
    int before = ticks_run;
    page.stall_ms = FREEZE_MS;
    EXPECT_NEAR(rest_for(STEP_MS), STEP_MS + FREEZE_MS, NEAR_MS);
    int in_freeze = ticks_run - before;
    EXPECT_LE(in_freeze, LONGEST_COUNTED_GAP_MS / PERIOD_MS + 1);
    EXPECT_GE(in_freeze, LONGEST_COUNTED_GAP_MS / PERIOD_MS - 1);
    // and after it, the callbacks keep the clock's pace without catching up
    before = ticks_run;
    for (int i = 0; i < 20; i++)
        rest_for(STEP_MS);
    EXPECT_NEAR(ticks_run - before, 20 * STEP_MS / PERIOD_MS, 1);
}

// A precise wait ends at its time or within a fraction of a millisecond after, once it has learnt
// how late the page's timed wake-ups come; it never ends early.
struct PreciseCase {
    const char *id;
    std::vector<double> lateness; // of the page's timed wake-ups, in turn
    double spin_most;             // the clock watched after the last sleep, at most; 0: any
};

// Wake-ups up to 3 ms late, and three in every LATENESSES_KEPT a little later still.
std::vector<double> spread_lateness()
{
    std::vector<double> late;
    for (int i = 0; i < LATENESSES_KEPT / 4; i++) {
        late.push_back(0.5);
        late.push_back(i < 3 ? 3.2 : 3.0);
        late.push_back(1.0);
        late.push_back(2.0);
    }
    return late;
}

const PreciseCase PRECISE_CASES[] = {
    {"Punctual", {0.0}, MARGIN_LEAST_MS + NEAR_MS},
    {"LateBy0Point5To3Point2ms", spread_lateness(), 0},
    {"LateBy8ms", {8.0}, 0},
};

class APreciseWait : public PageDrivers, public ::testing::WithParamInterface<PreciseCase> {};

TEST_P(APreciseWait, EndsOnTimeOnceItKnowsTheWakeUps)
{
    const PreciseCase &c = GetParam();
    const double WAIT_MS = 20, ON_TIME_MS = 0.05;
    const int CHECKED = 40;
    page.lateness = c.lateness;
    for (int i = 0; i < LATENESSES_KEPT + CHECKED; i++) {
        double deadline = page.now + WAIT_MS;
        web_wait_precisely(WAIT_MS);
        double over = page.now - deadline;
        EXPECT_GE(over, 0) << "wait " << i + 1 << " ended early";
        if (i < LATENESSES_KEPT)
            continue;
        EXPECT_LE(over, ON_TIME_MS) << "wait " << i + 1 << " ended late";
        if (c.spin_most > 0) {
            EXPECT_LE(page.reads_since_sleep * CLOCK_READ_MS, c.spin_most) << "wait " << i + 1 << " spun";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, APreciseWait, ::testing::ValuesIn(PRECISE_CASES), row_name<PreciseCase>);

// A loop paced by precise waits, as moon guard's frames are: each frame polls the keys, reads the
// clock, works and shows a new picture, then waits, reading the clock again, until the frame has
// lasted its time. Its frames keep their time, on a clock that reads in whole milliseconds as
// Safari's does too, and on a page that takes long to put a picture on its canvas and paints
// seldom, whose late wake-ups leave more time than that before the margin; the canvas still gets
// pictures.
struct PaceCase {
    const char *id;
    double clock_step_ms;         // 0: an exact clock
    std::vector<double> lateness; // of the page's timed wake-ups, in turn
    double present_ms;            // what putting a picture on the canvas takes
    double frames_per_second;     // the page's animation frames
};

const PaceCase PACE_CASES[] = {
    {"ExactClockPunctual", 0, {0.0}, 0, FRAMES_PER_SECOND},
    {"MillisecondClockPunctual", 1, {0.0}, 0, FRAMES_PER_SECOND},
    {"MillisecondClockLateBy0Point5To3Point2ms", 1, spread_lateness(), 0, FRAMES_PER_SECOND},
    {"MillisecondClockLateBy8ms", 1, {8.0}, 0, FRAMES_PER_SECOND},
    {"SlowCanvasLateBy1Or7ms", 0, {1, 1, 1, 7}, 9, 33},
    {"SlowCanvasMillisecondClockLateBy1Or7ms", 1, {1, 1, 1, 7}, 9, 27},
    {"SlowCanvasMillisecondClockLateBy1To6Point3ms", 1, {1.2, 1.9, 1.5, 6.3, 1.1, 1.7, 5.4, 2.1, 1.05}, 9, 30},
    {"CanvasSlowerThanTheWaits", 1, {0.5}, 14, 30},
};

class APacedLoop : public PageDrivers, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(APacedLoop, KeepsItsFramesTime)
{
    const PaceCase &c = GetParam();
    const double FRAME_MS = 20, WORK_MS = 3.3, PACE_TOLERANCE = 0.01, LONGEST_WITHOUT_PICTURE_MS = 100;
    const int LEARNING = LATENESSES_KEPT, CHECKED = 200;
    open_screen();
    page.clock_step_ms = c.clock_step_ms;
    page.lateness = c.lateness;
    page.present_ms = c.present_ms;
    page.frames_per_second = c.frames_per_second;
    double checked_from = 0;
    int presents_before = 0;
    for (int i = 0; i < LEARNING + CHECKED; i++) {
        if (i == LEARNING) {
            checked_from = page.now;
            presents_before = page.presents;
        }
        poll();
        double start = web_page_clock();
        page.spend(WORK_MS);
        clear_to_color(picture, makecol(i % 256, 0, 0));
        show_picture();
        page.doing = "wait";
        for (double spent = web_page_clock() - start; spent < FRAME_MS; spent = web_page_clock() - start)
            web_wait_precisely(FRAME_MS - spent);
    }
    double took = page.now - checked_from;
    EXPECT_NEAR(took / CHECKED, FRAME_MS, FRAME_MS * PACE_TOLERANCE) << "the frames' mean length, in ms";
    EXPECT_GE(page.presents - presents_before, took / LONGEST_WITHOUT_PICTURE_MS) << "pictures put on the canvas";
}

INSTANTIATE_TEST_SUITE_P(Frames, APacedLoop, ::testing::ValuesIn(PACE_CASES), row_name<PaceCase>);

// A clear within a clipping rectangle, of the screen or of the picture then copied to it, in the
// library's default layout of a pixel or with red and blue swapped.
struct ClearCase {
    const char *id;
    bool on_screen;
    int r_shift, b_shift;
    int x1, y1, x2, y2; // the clipping rectangle, its corners included
};

const ClearCase CLEAR_CASES[] = {
    {"WholeScreen", true, 0, 16, 0, 0, CANVAS_W - 1, CANVAS_H - 1},
    {"ClippedScreen", true, 0, 16, 3, 2, 10, 7},
    {"ClippedScreenRedAndBlueSwapped", true, 16, 0, 3, 2, 10, 7},
    {"ClippedPicture", false, 0, 16, 5, 1, CANVAS_W - 1, 9},
    {"OneLineOfThePictureRedAndBlueSwapped", false, 16, 0, 0, CANVAS_H - 1, CANVAS_W - 1, CANVAS_H - 1},
};

class TheCanvas : public PageDrivers, public ::testing::WithParamInterface<ClearCase> {
protected:
    // Puts back the library's default layout.
    void TearDown() override
    {
        PageDrivers::TearDown();
        _rgb_r_shift_32 = DEFAULT_R_SHIFT;
        _rgb_b_shift_32 = DEFAULT_B_SHIFT;
    }
    static constexpr int DEFAULT_R_SHIFT = 0, DEFAULT_B_SHIFT = 16;
};

TEST_P(TheCanvas, ShowsTheClearedRectangleOverTheEarlierPicture)
{
    const ClearCase &c = GetParam();
    const unsigned char BEFORE[] = {200, 100, 50, 255}, CLEARED[] = {10, 20, 30, 255};
    _rgb_r_shift_32 = c.r_shift;
    _rgb_b_shift_32 = c.b_shift;
    open_screen();
    show_picture();
    web_wait_for_display();
    ASSERT_EQ(page.presents, 1) << "the first picture never reached the canvas";
    EXPECT_EQ(page.put_top, 0) << "the first picture goes on the canvas whole";
    EXPECT_EQ(page.put_rows, CANVAS_H) << "the first picture goes on the canvas whole";
    BITMAP *target = c.on_screen ? screen : picture;
    set_clip_rect(target, c.x1, c.y1, c.x2, c.y2);
    clear_to_color(target, makecol(CLEARED[0], CLEARED[1], CLEARED[2]));
    if (!c.on_screen)
        show_picture();
    web_wait_for_display();
    ASSERT_EQ(page.presents, 2) << "the cleared screen never reached the canvas";
    ASSERT_EQ(page.canvas.size(), static_cast<size_t>(CANVAS_W * CANVAS_H * 4));
    EXPECT_EQ(page.put_top, c.y1) << "the canvas is painted again from the first changed row";
    EXPECT_EQ(page.put_rows, c.y2 - c.y1 + 1) << "the canvas is painted again down to the last changed row";
    int wrong = 0;
    for (int y = 0; y < CANVAS_H; y++) {
        for (int x = 0; x < CANVAS_W; x++) {
            bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
            const unsigned char *want = inside ? CLEARED : BEFORE;
            const unsigned char *got = &page.canvas[(static_cast<size_t>(y) * CANVAS_W + x) * 4];
            if (std::equal(want, want + 4, got))
                continue;
            if (wrong++ == 0) {
                ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << "): " << int(got[0]) << "," << int(got[1])
                              << "," << int(got[2]) << "," << int(got[3]) << " where " << (inside ? "the clear" : "the picture")
                              << " should show";
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels wrong on the canvas";
}

INSTANTIATE_TEST_SUITE_P(Clears, TheCanvas, ::testing::ValuesIn(CLEAR_CASES), row_name<ClearCase>);

} // namespace
