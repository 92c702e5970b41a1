// The turret-defence frame without a window: the timer and close-button callbacks, the end test,
// the drawing and showing of one frame, and the loop of passes over an injected tick count, key
// reading, end request and show that record what the loop did.

#include <atomic>
#include <functional>
#include <vector>

#include "headless.h"
#include "turret_draw.h"
#include "turret_frame.h"
#include "turret_rules.h"

namespace {

const Rgb BLACK{0, 0, 0};

const int MAX_FRAMES = 1000;    // no test asks for more frames than this
const int MAX_TICKS = 100000;   // nor for more ticks

// Thrown by the stand-ins when the loop goes on past those limits.
struct loop_stuck {};

// A loop over the real rules and pictures whose key reading counts the ticks run (a tick reads
// the keys once) and whose show notes how many ticks had run before each frame and lets a test
// act between frames: add ticks as the timer would, press Escape or the close button.
struct FrameRun {
    std::atomic<int> ticks{0};
    bool end_request = false;
    int ticks_run = 0;
    std::vector<int> ticks_before_frame;
    std::vector<BITMAP *> shown;
    std::function<void(int frame)> after_frame = [](int) {};
    TestBitmap buffer{640, 480};

    // The calls over this run's counter, flag and records.
    turret_calls calls()
    {
        return turret_calls{&ticks,
                            [this] {
                                if (++ticks_run > MAX_TICKS)
                                    throw loop_stuck();
                            },
                            [this] { return end_request; },
                            [this](BITMAP *frame) {
                                shown.push_back(frame);
                                ticks_before_frame.push_back(ticks_run);
                                int n = static_cast<int>(ticks_before_frame.size());
                                if (n > MAX_FRAMES)
                                    throw loop_stuck();
                                after_frame(n);
                            }};
    }

    // Runs the loop; a loop that runs past the limits fails the test.
    void run()
    {
        try {
            run_frames(buffer, calls());
        } catch (const loop_stuck &) {
            ADD_FAILURE() << "the loop never ended: it went past " << MAX_FRAMES << " frames or "
                          << MAX_TICKS << " ticks";
        }
        for (BITMAP *frame : shown)
            ASSERT_EQ(frame, buffer.bmp) << "every frame shown is the back buffer";
    }
};

// A fresh game, the keys up and the close button not pressed, before and after each test.
class TurretFrame : public ::testing::Test, protected FrameRun {
protected:
    void SetUp() override
    {
        headless_allegro();
        inicializa_jogo();
        close_game = 0;
    }
    void TearDown() override
    {
        release_all_keys();
        close_game = 0;
    }
};

TEST_F(TurretFrame, TheTimerCallbackAddsOneTickAndNothingElse)
{
    logic_time = 41;
    logic_timer();
    EXPECT_EQ(logic_time, 42);
    logic_timer();
    EXPECT_EQ(logic_time, 43);
    EXPECT_EQ(close_game, 0);
}

TEST_F(TurretFrame, TheCloseButtonStoresOneAndNothingElse)
{
    logic_time = 7;
    close_callback();
    EXPECT_EQ(close_game, 1);
    close_callback();
    EXPECT_EQ(close_game, 1) << "a second press stores 1 again";
    EXPECT_EQ(logic_time, 7);
}

TEST_F(TurretFrame, LeavingOnEscapeTheCloseButtonOrAnEndRequestAndOnlyThen)
{
    struct Case {
        bool escape;
        int close;
        bool request;
        bool leaves;
    } cases[] = {
        {false, 0, false, false}, {true, 0, false, true}, {false, 1, false, true},
        {false, 0, true, true},   {true, 1, true, true},
        {false, 0, false, false}, // all read afresh: nothing left over from the cases before
    };
    const turret_calls c = calls();
    for (const Case &k : cases) {
        key[KEY_ESC] = k.escape;
        close_game = k.close;
        end_request = k.request;
        EXPECT_EQ(leaving(c), k.leaves)
            << "Escape " << k.escape << ", close " << k.close << ", request " << k.request;
    }
}

TEST_F(TurretFrame, AFrameIsDrawnIntoTheBufferShownThenClearedToBlack)
{
    // A game under way: the turret turned, enemies, shots, points and lives lost.
    angulo = 17;
    pontos = 3;
    vidas = 7;
    coloca_inimigo(0, 40);
    coloca_inimigo(1, 100);
    inimigo[1].x *= 0.3f;
    inimigo[1].y *= 0.3f;
    tiro[0] = Tiro{-60.0f, 25.0f, 50, 1};
    TestBitmap expected(640, 480);
    clear_to_color(expected, makecol(0, 0, 0));
    desenha_quadro(expected);

    clear_to_color(buffer, makecol(0, 0, 0));
    int shows = 0;
    int differing = -1;
    draw_screen(buffer, [&](BITMAP *frame) {
        shows++;
        EXPECT_EQ(frame, buffer.bmp);
        differing = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                differing += getpixel(frame, x, y) != getpixel(expected, x, y);
    });
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(differing, 0) << "the frame shown is the whole picture of the game";
    EXPECT_GT(640 * 480 - count_rgb(expected, BLACK), 1000) << "the picture is not empty";
    EXPECT_EQ(count_rgb(buffer, BLACK), 640 * 480) << "the buffer is black after the show";
}

TEST_F(TurretFrame, EveryPendingTickRunsBeforeEachFrame)
{
    // Ticks counted before the loop starts (the timer runs during start-up), then a burst, a
    // pass with none, single ticks and a long pile-up, as a slow frame would leave.
    const int added_after_frame[] = {0, 3, 0, 1, 1, 40, 0, 0, 2};
    const int n = sizeof added_after_frame / sizeof added_after_frame[0];
    ticks = 5;
    after_frame = [&](int frame) {
        if (frame <= n)
            ticks += added_after_frame[frame - 1];
        if (frame == n)
            key[KEY_ESC] = 1;
    };
    run();
    const std::vector<int> expected = {5, 5, 8, 8, 9, 10, 50, 50, 50};
    EXPECT_EQ(ticks_before_frame, expected) << "each frame comes after all the ticks counted so far";
    EXPECT_EQ(ticks_run, 50) << "the ticks added after the last frame are not run";
}

TEST_F(TurretFrame, AFrameIsDrawnInEveryPassEvenWithoutATick)
{
    after_frame = [&](int frame) {
        if (frame == 25)
            key[KEY_ESC] = 1;
    };
    run();
    EXPECT_EQ(ticks_before_frame.size(), 25u);
    EXPECT_EQ(ticks_run, 0);
}

TEST_F(TurretFrame, EachEndIsSeenAtTheTopOfTheNextPass)
{
    // Set during the third frame: that frame is finished, no tick after it runs, no frame follows.
    struct Case {
        const char *what;
        void (*set)(FrameRun &);
    } cases[] = {
        {"Escape", [](FrameRun &) { key[KEY_ESC] = 1; }},
        {"close button", [](FrameRun &) { close_callback(); }},
        {"termination request", [](FrameRun &t) { t.end_request = true; }},
    };
    for (const Case &c : cases) {
        FrameRun t;
        t.ticks = 1;
        t.after_frame = [&](int frame) {
            t.ticks++;
            if (frame == 3)
                c.set(t);
        };
        t.run();
        EXPECT_EQ(t.ticks_before_frame, (std::vector<int>{1, 2, 3})) << c.what;
        EXPECT_EQ(t.ticks_run, 3) << c.what;
        release_all_keys();
        close_game = 0;
    }
}

TEST_F(TurretFrame, AnEndAlreadyThereStopsTheLoopBeforeAnyTickOrFrame)
{
    struct Case {
        bool escape;
        int close;
        bool request;
    } cases[] = {{true, 0, false}, {false, 1, false}, {false, 0, true}};
    for (const Case &c : cases) {
        ticks_before_frame.clear();
        ticks_run = 0;
        ticks = 7;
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
