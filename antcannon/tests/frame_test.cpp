// The scene's frame without a window: the tick counter and its working-off, and the loop, whose
// ticks come from a scripted rest and whose shown frames are recorded.

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "antcannon_draw.h"
#include "antcannon_frame.h"
#include "antcannon_rules.h"
#include "headless.h"

namespace {

class FrameTicks : public ::testing::Test {
protected:
    scene_state s;
    std::atomic<int> pending{0};
    bool requested = false;
    antcannon_calls calls;

    void SetUp() override
    {
        headless_allegro();
        ticks = 0;
        calls.ticks = &pending;
        calls.end_requested = [this] { return requested; };
    }
    void TearDown() override
    {
        release_all_keys();
        ticks = 0;
    }
};

TEST_F(FrameTicks, TimerAddsOneTick)
{
    timer();
    timer();
    EXPECT_EQ(ticks.load(), 2);
}

// The ant after the pending ticks are worked off from a start position.
struct WorkOffCase {
    int start_x, pending, expected_x;
};

TEST_F(FrameTicks, OneLogicStepPerPendingTickAndTheCounterWorkedOffTo0)
{
    const WorkOffCase cases[] = {
        {650, 0, 650},   // nothing pending: nothing moves
        {650, 1, 649},
        {650, 3, 647},   // several ticks in one pass move the ant by as many pixels
        {0, 1, 650},     // from 0 the next tick puts it back off screen to the right
        {2, 5, 648},
        {650, 651, 650}, // 651 positions: one lap
    };
    for (const WorkOffCase &c : cases) {
        scene_state st;
        st.ant_x = c.start_x;
        pending = c.pending;
        work_off_ticks(st, calls);
        EXPECT_EQ(st.ant_x, c.expected_x) << "from " << c.start_x << " with " << c.pending << " ticks";
        EXPECT_EQ(pending.load(), 0);
        EXPECT_TRUE(st.running);
        EXPECT_EQ(st.phase_frames, 0) << "ticks do not count passes";
    }
}

TEST_F(FrameTicks, NegativeCounterRunsNoStep)
{
    pending = -2;
    work_off_ticks(s, calls);
    EXPECT_EQ(s.ant_x, 650);
    EXPECT_EQ(pending.load(), -2);
}

TEST_F(FrameTicks, EscapeIsSeenOnlyInALogicStepAndPendingTicksAreStillWorkedOff)
{
    key[KEY_ESC] = 1;
    work_off_ticks(s, calls);
    EXPECT_TRUE(s.running) << "with no tick pending Escape is not looked at";

    pending = 4;
    work_off_ticks(s, calls);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.ant_x, 646);
    EXPECT_EQ(pending.load(), 0);

    release_all_keys();
    pending = 1;
    work_off_ticks(s, calls);
    EXPECT_FALSE(s.running) << "once seen, Escape stays seen";
}

TEST_F(FrameTicks, EndRequestIsNotedInALogicStepLikeEscape)
{
    requested = true;
    work_off_ticks(s, calls);
    EXPECT_TRUE(s.running) << "with no tick pending nothing is looked at";

    pending = 2;
    work_off_ticks(s, calls);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.ant_x, 648);
    EXPECT_EQ(pending.load(), 0);
}

TEST_F(FrameTicks, TicksCountedWhileWorkingOffAreNeverLost)
{
    calls.ticks = &ticks;
    const int total = 200000;
    std::atomic<bool> done{false};
    std::thread callback([&] {
        for (int i = 0; i < total; i++)
            timer();
        done = true;
    });
    while (!done)
        work_off_ticks(s, calls);
    callback.join();
    work_off_ticks(s, calls);
    EXPECT_EQ(ticks.load(), 0);
    EXPECT_EQ(s.ant_x, 650 - total % 651) << "every tick counted moved the ant exactly once";
}

// Rests after which a scripted wait gives up and lets a tick in, so that a loop that rests too
// long still ends and its count shows it.
const int REST_LIMIT = 50;
// Frames after which a scripted run holds Escape with a tick pending, for the same reason.
const int SHOW_LIMIT = 30;
// Questions for an end request, with no rest between them, after which the loop is taken to spin:
// the scripted run then requests the end.
const int SPIN_LIMIT = 10000;

// What the loop did, in order: "show <ant_x> <phase>" for a frame shown, "rest <ms>" for a rest.
class SceneFrames : public ::testing::Test {
protected:
    TestBitmap *frame = nullptr;
    std::vector<std::string> log;
    int rests_in_wait = 0;
    int shows = 0;
    bool requested = false;

    // The scripted side: ticks given after a number of rests, a request at some point.
    std::vector<int> rests_before_tick; // per wait, the rests before a tick comes
    std::vector<int> ticks_given;       // per wait, how many ticks come at once
    int request_at_rest = -1;           // in the first wait, the rest that brings a request
    int request_at_show = -1;           // the frame whose showing brings a request
    int pointer_x = 200, pointer_y = 250;
    std::atomic<int> pending{0}; // the loop's tick counter

    void SetUp() override
    {
        headless_allegro(32);
        frame = new TestBitmap(640, 480);
        ticks = 0;
        pending = 0;
        mouse_x = pointer_x;
        mouse_y = pointer_y;
    }
    void TearDown() override
    {
        delete frame;
        release_all_keys();
        ticks = 0;
    }

    // The ant position and phase whose scene equals the frame in the ant's rows, as position * 2 +
    // phase, or -1. An ant wholly beyond the right edge is taken for one at 650.
    int matching_ant(BITMAP *bmp)
    {
        const Rgb white{255, 255, 255};
        int left = -1;
        for (int x = 0; x < 640 && left < 0; x++)
            for (int y = 385; y <= 399 && left < 0; y++)
                if (pixel_rgb(bmp, x, y) == white)
                    left = x;
        int from = left < 0 ? ANT_START_X : std::max(0, left - 3);
        int to = left < 0 ? ANT_START_X : left + 5;
        TestBitmap expected{640, 480};
        for (int phase = 0; phase <= 1; phase++)
            for (int x = from; x <= to; x++) {
                draw_bg(expected);
                draw_cannon_shaft(expected);
                draw_ant(expected, x, phase);
                draw_mouse_cursor(expected);
                bool same = true;
                for (int y = 380; y < 402 && same; y++)
                    for (int px = 0; px < 640 && same; px++)
                        same = getpixel(bmp, px, y) == getpixel(expected, px, y);
                if (same)
                    return x * 2 + phase;
            }
        return -1;
    }

    // Runs the loop with the scripted calls.
    void run()
    {
        int wait = 0;
        int asks_since_rest = 0;
        antcannon_calls calls;
        calls.ticks = &pending;
        calls.show = [&](BITMAP *bmp) {
            shows++;
            int found = matching_ant(bmp);
            std::ostringstream os;
            os << "show " << (found < 0 ? -1 : found / 2) << " " << (found < 0 ? -1 : found % 2);
            log.push_back(os.str());
            if (shows == request_at_show)
                requested = true;
            if (shows >= SHOW_LIMIT) {
                key[KEY_ESC] = 1;
                pending = 1;
            }
        };
        calls.rest = [&](unsigned int ms) {
            asks_since_rest = 0;
            log.push_back("rest " + std::to_string(ms));
            rests_in_wait++;
            if (wait == 0 && rests_in_wait == request_at_rest)
                requested = true;
            int due = wait < static_cast<int>(rests_before_tick.size()) ? rests_before_tick[wait] : REST_LIMIT;
            if (rests_in_wait >= due || rests_in_wait >= REST_LIMIT) {
                pending += wait < static_cast<int>(ticks_given.size()) ? ticks_given[wait] : 1;
                rests_in_wait = 0;
                wait++;
            }
        };
        calls.end_requested = [&] {
            if (++asks_since_rest > SPIN_LIMIT && !requested) {
                log.push_back("spun without resting");
                requested = true;
            }
            return requested;
        };
        run_frames(*frame, calls);
    }

    // The log as one text, for messages.
    std::string joined() const
    {
        std::string all;
        for (const std::string &entry : log)
            all += entry + "; ";
        return all;
    }
};

// Each wait rests in 1 ms steps, as long as no tick is pending and no longer: the next frame
// follows the rest that let the tick in.
TEST_F(SceneFrames, WaitsForEachTickInOneMillisecondRests)
{
    rests_before_tick = {3, 1, 4};
    ticks_given = {20, 1, 1};
    request_at_show = 4;
    run();
    const std::vector<std::string> expected{
        "show 650 0", // the first pass finds no tick: the ant beyond the right edge
        "rest 1",     "rest 1", "rest 1",
        "show 630 0", // twenty ticks at once move it twenty pixels
        "rest 1",
        "show 629 0", "rest 1", "rest 1", "rest 1", "rest 1",
        "show 628 0", // the request at this frame ends the loop without a wait
    };
    EXPECT_EQ(log, expected) << joined();
}

// The pass that sees Escape is drawn and shown; then the loop waits for one more tick and returns
// without working it off.
TEST_F(SceneFrames, FrameOfThePassThatSawEscapeIsShownThenOneMoreTickEndsTheLoop)
{
    key[KEY_ESC] = 1; // held from the start: the first pass has no tick, so does not look at it
    rests_before_tick = {2, 3};
    ticks_given = {30, 1};
    run();
    const std::vector<std::string> expected{
        "show 650 0", "rest 1", "rest 1",
        "show 620 0", // Escape seen in this pass's logic; its frame is still shown
        "rest 1",     "rest 1", "rest 1",
    };
    EXPECT_EQ(log, expected) << joined();
    EXPECT_EQ(pending.load(), 1) << "the tick that ended the wait is left pending";
    EXPECT_EQ(ticks.load(), 0) << "the loop counts only on the counter it is given";
}

// A request in the middle of a wait ends the wait at once and the loop with it, with no frame more.
TEST_F(SceneFrames, RequestDuringTheWaitEndsTheLoopAtOnce)
{
    rests_before_tick = {REST_LIMIT};
    request_at_rest = 3;
    run();
    const std::vector<std::string> expected{"show 650 0", "rest 1", "rest 1", "rest 1"};
    EXPECT_EQ(log, expected) << joined();
}

// A request that comes while ticks are pending is seen at the top of the next pass.
TEST_F(SceneFrames, RequestWithTicksPendingEndsTheLoopAtTheNextPass)
{
    rests_before_tick = {1};
    ticks_given = {40};
    request_at_show = 2;
    run();
    const std::vector<std::string> expected{"show 650 0", "rest 1", "show 610 0"};
    EXPECT_EQ(log, expected) << joined();
}

// The legs follow shown frames, not ticks: with three ticks a pass, the switch counted in the 11th
// frame is first drawn in the 12th, when the ant has moved 33 pixels; the one counted in the 22nd
// in the 23rd.
TEST_F(SceneFrames, LegsSwitchAfterElevenFramesHoweverManyTicksEachBrings)
{
    rests_before_tick = std::vector<int>(22, 1);
    ticks_given = std::vector<int>(22, 3);
    request_at_show = 23;
    run();
    ASSERT_EQ(shows, 23) << joined();
    std::vector<std::string> frames;
    for (const std::string &entry : log)
        if (entry.rfind("show", 0) == 0)
            frames.push_back(entry);
    for (int pass = 1; pass <= 23; pass++) {
        int x = 650 - 3 * (pass - 1);
        if (x - 3 > 639)
            x = ANT_START_X; // wholly beyond the right edge
        int phase = pass <= 11 || pass == 23 ? 0 : 1;
        EXPECT_EQ(frames[pass - 1], "show " + std::to_string(x) + " " + std::to_string(phase))
            << "frame " << pass << ": " << joined();
    }
}

} // namespace
