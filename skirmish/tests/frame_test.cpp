// The frame: seven passes owed per logic tick, spread over the tick, a backlog of over a second
// dropped; every pass first tests Escape and the end request, then steps, draws and shows, and the
// pass in which the player dies shows nothing. The loop runs against a simulated clock.

#include "arena_fixture.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "skirmish_draw.h"
#include "skirmish_frame.h"

namespace {

struct PaceCase {
    const char *name;
    int ticks;
    long long run_before;
    long long owed;
    long long run_after;
};

TEST(Pace, SevenPassesPerTickAndNoLongBacklog)
{
    const PaceCase cases[] = {
        {"no tick yet", 0, 0, 0, 0},
        {"first tick", 1, 0, 7, 0},
        {"tick done", 1, 7, 0, 7},
        {"part of a tick done", 3, 16, 5, 16},
        {"a second behind is kept", 40, 28, 252, 28},
        {"more than a second behind is dropped", 40, 27, 7, 273},
        {"long stall", 1000, 70, 7, 6993},
        {"counter wrapped", INT_MIN, 15032385529LL, 7, INT_MIN * 7LL - 7},
        {"far on", INT_MAX, INT_MAX * 7LL - 1, 1, INT_MAX * 7LL - 1},
    };
    for (const PaceCase &c : cases) {
        long long run = c.run_before;
        EXPECT_EQ(passes_owed(c.ticks, run), c.owed) << c.name;
        EXPECT_EQ(run, c.run_after) << c.name;
    }
}

TEST(Pace, RunningEveryOwedPassKeepsSevenPerTick)
{
    long long run = 0;
    for (int tick = 1; tick <= 1000; tick++) {
        int passes = 0;
        while (passes_owed(tick, run) > 0 && passes <= 7) { // a pacer that owes for ever stops at 8
            run++;
            passes++;
        }
        EXPECT_EQ(passes, 7) << tick;
    }
}

TEST(Pace, RestsToSpreadThePassesUnlessBehind)
{
    const long long owed[] = {0, 1, 6, 7, 8, 252};
    const int rest_ms[] = {1, 3, 3, 0, 0, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(rest_before_pass(owed[i]), rest_ms[i]) << owed[i] << " owed";
}

const double TICK_MS = LOGIC_TIMER_PERIOD * 1000.0 / 1193181.0;

// Thrown by the injected calls of a loop that goes on long after it should have ended.
struct loop_stuck : std::runtime_error {
    loop_stuck() : std::runtime_error("the loop never ended") {}
};

// A machine on a simulated clock: every pass takes pass_ms (stall_ms once, at pass stall_at), every
// rest sleeps what it was asked plus rest_late_ms, and the tick counter follows the clock. Runs the
// frames for run_ms of simulated time on an empty arena and records when each pass began.
struct Machine {
    Machine(double pass, double rest_late, int stall_pass = -1, double stall = 0)
        : pass_ms(pass), rest_late_ms(rest_late), stall_at(stall_pass), stall_ms(stall)
    {
    }

    double pass_ms;
    double rest_late_ms;
    int stall_at;
    double stall_ms;

    double now = 0;
    double end_ms = 0;
    std::atomic<int> ticks{0};
    std::vector<double> starts;

    // Moves the clock on, and the tick counter with it. A loop still running a second after the
    // end was requested is stopped by an exception, which fails the test.
    void advance(double ms)
    {
        now += ms;
        ticks.store(static_cast<int>(std::floor(now / TICK_MS)));
        if (now >= end_ms + 1000)
            throw loop_stuck();
    }

    // The end test comes first in every pass, so the time it is asked at is the pass's start; the
    // pass's time is spent when its frame is shown.
    void run(double run_ms)
    {
        end_ms = run_ms;
        TestBitmap buffer(8, 8); // the pace is under test here, not the picture
        skirmish_calls calls;
        calls.ticks = &ticks;
        calls.rest = [this](unsigned int ms) { advance(ms + rest_late_ms); };
        calls.end_requested = [this, run_ms] {
            if (now >= run_ms)
                return true;
            starts.push_back(now);
            return false;
        };
        calls.show = [this](BITMAP *) {
            advance(static_cast<int>(starts.size()) == stall_at ? stall_ms : pass_ms);
        };
        EXPECT_EQ(run_frames(buffer, calls), frame_end::left);
    }

    // The passes begun in [from, to).
    int passes_between(double from, double to) const
    {
        return static_cast<int>(std::count_if(starts.begin(), starts.end(),
                                              [=](double t) { return t >= from && t < to; }));
    }

    // The longest time between the starts of two passes after `from`.
    double longest_gap_after(double from) const
    {
        double longest = 0;
        for (size_t i = 1; i < starts.size(); i++)
            if (starts[i - 1] >= from)
                longest = std::max(longest, starts[i] - starts[i - 1]);
        return longest;
    }
};

// A clean arena for the loop over it. for the loop over it.
class FrameTest : public ArenaTest {};

struct MachineCase {
    const char *name;
    double pass_ms;
    double rest_late_ms;
    double longest_gap_ms; // the passes stay spread over the tick
};

TEST_F(FrameTest, PassesAreSpreadOverTheTickAt250ASecond)
{
    const MachineCase cases[] = {
        {"fast machine, punctual rests", 0.2, 0.05, 10.0},
        {"fast machine, late rests", 0.2, 1.5, 10.0},
        {"slow passes", 2.5, 0.1, 10.0},
        {"passes near the budget", 3.9, 0.1, 8.0},
    };
    const double seconds = 10;
    for (const MachineCase &c : cases) {
        Machine m{c.pass_ms, c.rest_late_ms};
        m.run(seconds * 1000);
        double due = 7 * std::floor(seconds * 1000 / TICK_MS);
        EXPECT_LE(m.starts.size(), due) << c.name << ": never ahead of the timer";
        EXPECT_GE(m.starts.size(), due - 14) << c.name << ": keeps up, about 250.6 passes a second";
        EXPECT_LE(m.longest_gap_after(TICK_MS), c.longest_gap_ms) << c.name;
        EXPECT_EQ(m.passes_between(10 * TICK_MS, 11 * TICK_MS), 7) << c.name << ": seven passes in a tick";
    }
}

TEST_F(FrameTest, AStallOfTwoSecondsDropsTheBacklog)
{
    Machine m{0.2, 0.05, 100, 2000};
    m.run(3000);
    double stall_end = m.starts[99] + 2000;
    EXPECT_LE(m.passes_between(stall_end, stall_end + 2 * TICK_MS), 21)
        << "no burst of the seconds missed";
    EXPECT_GE(m.passes_between(stall_end + 2 * TICK_MS, stall_end + 12 * TICK_MS), 69) << "the pace goes on";
}

// Calls over a fixed tick count of one (seven passes owed, then rests for ever) that count what
// the loop does; the 101st rest stops a loop that missed its end by an exception, failing the test.
struct CountingCalls {
    std::atomic<int> ticks{1};
    int rests = 0;
    int end_tests = 0;
    std::vector<BITMAP *> shown;
    skirmish_calls calls;

    CountingCalls()
    {
        calls.ticks = &ticks;
        calls.rest = [this](unsigned int) {
            if (++rests > 100)
                throw loop_stuck();
        };
        calls.end_requested = [this] {
            end_tests++;
            return false;
        };
        calls.show = [this](BITMAP *b) { shown.push_back(b); };
    }
};

TEST_F(FrameTest, EachPassStepsThenDrawsThenShowsTheBuffer)
{
    TestBitmap buffer(SCREEN_WIDTH, SCREEN_HEIGHT);
    CountingCalls c;
    hold({KEY_D});
    std::vector<int> disc_right_edge; // the player's disc seen in each shown frame
    c.calls.show = [&](BITMAP *b) {
        c.shown.push_back(b);
        disc_right_edge.push_back(pixel_rgb(b, player_x + 10, 240) == (Rgb{0, 255, 0}) &&
                                  pixel_rgb(b, player_x + 11, 240) == (Rgb{0, 0, 0}));
        if (c.shown.size() == 3)
            key[KEY_ESC] = 1;
    };
    EXPECT_EQ(run_frames(buffer, c.calls), frame_end::left);
    EXPECT_EQ(player_x, 323) << "one step a pass, none in the pass that found Escape";
    EXPECT_EQ(c.shown, std::vector<BITMAP *>(3, buffer.bmp));
    EXPECT_EQ(disc_right_edge, std::vector<int>(3, 1)) << "each frame shows the step of its own pass";
}

struct EndCase {
    const char *name;
    bool escape;     // Escape held, else a termination request
    int after_shown; // comes once this many frames were shown
};

TEST_F(FrameTest, EscapeOrAnEndRequestEndsTheLoopBeforeTheNextStep)
{
    const EndCase cases[] = {
        {"Escape at once", true, 0},
        {"Escape after two frames", true, 2},
        {"end request at once", false, 0},
        {"end request after two frames", false, 2},
    };
    TestBitmap buffer(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (const EndCase &e : cases) {
        reset_arena();
        hold({KEY_D});
        CountingCalls c;
        bool requested = false;
        auto end_comes = [&] {
            if (static_cast<int>(c.shown.size()) < e.after_shown)
                return;
            if (e.escape)
                key[KEY_ESC] = 1;
            else
                requested = true;
        };
        end_comes();
        c.calls.end_requested = [&] { return requested; };
        c.calls.show = [&](BITMAP *b) {
            c.shown.push_back(b);
            end_comes();
        };
        EXPECT_EQ(run_frames(buffer, c.calls), frame_end::left) << e.name;
        EXPECT_EQ(static_cast<int>(c.shown.size()), e.after_shown) << e.name;
        EXPECT_EQ(player_x, 320 + e.after_shown) << e.name << ": no step after the end came";
        EXPECT_EQ(c.rests, e.after_shown) << e.name << ": the rest before a pass comes before its end test";
    }
}

// Reads every pixel of two bitmaps of the same size; true when they all agree.
bool same_pixels(BITMAP *a, BITMAP *b)
{
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (getpixel(a, x, y) != getpixel(b, x, y))
                return false;
    return true;
}

TEST_F(FrameTest, ThePassInWhichThePlayerDiesShowsNothing)
{
    // Two hit points: the first shot hits in pass 1; the second starts at row 188 and steps to 189,
    // 190 and 191, the first row inside the player's box, in pass 3.
    player_hp = 2;
    new Projectile(false, 320.0f, 239.0f, 64);
    Projectile *fatal = new Projectile(false, 320.0f, 188.0f, 64);
    Projectile *later = new Projectile(false, 50.0f, 50.0f, 0);
    TestBitmap buffer(SCREEN_WIDTH, SCREEN_HEIGHT);
    TestBitmap last_shown(SCREEN_WIDTH, SCREEN_HEIGHT);
    CountingCalls c;
    c.calls.show = [&](BITMAP *b) {
        c.shown.push_back(b);
        blit(b, last_shown, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    };
    EXPECT_EQ(run_frames(buffer, c.calls), frame_end::player_died);
    EXPECT_EQ(c.shown.size(), 2u) << "the frame of the pass of the death is not shown";
    EXPECT_EQ(player_hp, 0);
    EXPECT_EQ(fatal->y, 191.0f);
    EXPECT_EQ(later->x, 52.0f) << "the shot after the fatal one did not act in the last pass";
    EXPECT_EQ(c.end_tests, 3) << "Escape and the end request are tested once a pass";
    EXPECT_TRUE(same_pixels(buffer, last_shown)) << "nothing was drawn after the last frame shown";
}

// After the player's death the program ends with the C runtime's -1, which Linux's shell reads as
// 255 and Windows keeps whole; otherwise with the status of the way it was left.
TEST(ExitStatusDeathTest, DeathEndsWith255AndLeavingKeepsItsOwnStatus)
{
    EXPECT_EQ(exit_status(frame_end::left, 0), 0);
    EXPECT_EQ(exit_status(frame_end::left, 143), 143);
    EXPECT_EQ(exit_status(frame_end::player_died, 0), -1);
#ifdef _WIN32
    const int death_reading = -1;
#else
    const int death_reading = 255;
#endif
    EXPECT_EXIT(std::exit(exit_status(frame_end::player_died, 0)), ::testing::ExitedWithCode(death_reading), "");
}

} // namespace
