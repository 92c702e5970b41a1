// The turret-defence frame's loop without a window, over an injected tick count, close flag and
// end request, with stand-ins for the logic tick and the frame that record what the loop did.

#include <atomic>
#include <vector>

#include "headless.h"
#include "turret_loop.h"

namespace {

const int MAX_FRAMES = 1000;    // no test asks for more frames than this
const int MAX_TICKS = 100000;   // nor for more ticks

// Thrown by the stand-ins when the loop goes on past those limits.
struct loop_stuck {};

// A loop whose frames note how many ticks had run before each of them and let a test act
// between frames: add ticks as the timer would, press Escape or the close button.
struct LoopRun {
    std::atomic<int> logic_time{0};
    std::atomic<int> close_game{0};
    bool end_request = false;
    int ticks_run = 0;
    std::vector<int> ticks_before_frame;
    std::function<void(int frame)> after_frame = [](int) {};

    // Runs the loop with the stand-ins; a loop that runs past the limits fails the test.
    void run()
    {
        laco_jogo laco{&logic_time, &close_game, [this] { return end_request; },
                       [this] {
                           if (++ticks_run > MAX_TICKS)
                               throw loop_stuck();
                       },
                       [this] {
                           ticks_before_frame.push_back(ticks_run);
                           int frame = static_cast<int>(ticks_before_frame.size());
                           if (frame > MAX_FRAMES)
                               throw loop_stuck();
                           after_frame(frame);
                       }};
        try {
            roda_jogo(laco);
        } catch (const loop_stuck &) {
            ADD_FAILURE() << "the loop never ended: it went past " << MAX_FRAMES << " frames or "
                          << MAX_TICKS << " ticks";
        }
    }
};

// Keys up before and after each test.
class TurretLoop : public ::testing::Test, protected LoopRun {
protected:
    void SetUp() override { headless_allegro(); }
    void TearDown() override { release_all_keys(); }
};

TEST_F(TurretLoop, EveryPendingTickRunsBeforeEachFrame)
{
    // Ticks counted before the loop starts (the timer runs during start-up), then a burst, a
    // pass with none, single ticks and a long pile-up, as a slow frame would leave.
    const int added_after_frame[] = {0, 3, 0, 1, 1, 40, 0, 0, 2};
    const int n = sizeof added_after_frame / sizeof added_after_frame[0];
    logic_time = 5;
    after_frame = [&](int frame) {
        if (frame <= n)
            logic_time += added_after_frame[frame - 1];
        if (frame == n)
            key[KEY_ESC] = 1;
    };
    run();
    const std::vector<int> expected = {5, 5, 8, 8, 9, 10, 50, 50, 50};
    EXPECT_EQ(ticks_before_frame, expected) << "each frame comes after all the ticks counted so far";
    EXPECT_EQ(ticks_run, 50) << "the ticks added after the last frame are not run";
}

TEST_F(TurretLoop, AFrameIsDrawnInEveryPassEvenWithoutATick)
{
    after_frame = [&](int frame) {
        if (frame == 25)
            key[KEY_ESC] = 1;
    };
    run();
    EXPECT_EQ(ticks_before_frame.size(), 25u);
    EXPECT_EQ(ticks_run, 0);
}

TEST_F(TurretLoop, EachEndIsSeenAtTheTopOfTheNextPass)
{
    // Set during the third frame: that frame is finished, no tick after it runs, no frame follows.
    struct Case {
        const char *what;
        void (*set)(LoopRun &);
    } cases[] = {
        {"Escape", [](LoopRun &) { key[KEY_ESC] = 1; }},
        {"close button", [](LoopRun &t) { t.close_game = 1; }},
        {"termination request", [](LoopRun &t) { t.end_request = true; }},
    };
    for (const Case &c : cases) {
        LoopRun t;
        t.logic_time = 1;
        t.after_frame = [&](int frame) {
            t.logic_time++;
            if (frame == 3)
                c.set(t);
        };
        t.run();
        EXPECT_EQ(t.ticks_before_frame, (std::vector<int>{1, 2, 3})) << c.what;
        EXPECT_EQ(t.ticks_run, 3) << c.what;
        release_all_keys();
    }
}

TEST_F(TurretLoop, AnEndAlreadyThereStopsTheLoopBeforeAnyTickOrFrame)
{
    struct Case {
        bool escape;
        int close;
        bool request;
    } cases[] = {{true, 0, false}, {false, 1, false}, {false, 0, true}};
    for (const Case &c : cases) {
        ticks_before_frame.clear();
        ticks_run = 0;
        logic_time = 7;
        key[KEY_ESC] = c.escape;
        close_game = c.close;
        end_request = c.request;
        run();
        EXPECT_TRUE(ticks_before_frame.empty());
        EXPECT_EQ(ticks_run, 0);
    }
}

TEST(TurretTimer, TheTickPeriodIs33333TimerUnits)
{
    // 35.8 ticks a second; BPS_TO_TIMER(30) would be 39772.
    EXPECT_EQ(LOGIC_PERIOD, 33333);
    EXPECT_NEAR(static_cast<double>(TIMERS_PER_SECOND) / LOGIC_PERIOD, 35.8, 0.05);
}

} // namespace
