// The moon-guard frame without a window: the screens in turn, fresh keys every pass, the pace of
// play on a scripted clock, and what the display shows when the game ends.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "arcade_random.h"
#include "headless.h"
#include "moonguard_draw.h"
#include "moonguard_frame.h"
#include "moonguard_rules.h"

namespace {

using std::chrono::duration;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

const Rgb WHITE{255, 255, 255};
const Rgb EARTH{0, 128, 255};
const Rgb METEOR{255, 192, 0};
const int MAX_FRAMES = 2000;   // a run that shows more frames is stuck
const int MAX_READS = 200000;  // a run that reads the keys more often is stuck

// Thrown by the scripted display when a run goes on past MAX_FRAMES.
struct run_stuck : std::runtime_error {
    run_stuck() : std::runtime_error("the run never ended") {}
};

TEST(MoonguardFrame, AFrameLastsAtLeast20MillisecondsFromItsStart)
{
    headless_allegro();
    for (int already : {0, 5, 19}) {
        frame_clock::time_point start = frame_clock::now() - milliseconds(already);
        wait_frame_end(start, [] { return frame_clock::now(); }, [](frame_clock::duration) {});
        EXPECT_GE(frame_clock::now() - start, milliseconds(20)) << already << " ms already spent";
    }
}

// Before each poll of the clock the wait hands over the time still to wait, and it ends by the
// clock alone: an idle that uses only part of that time leaves the rest to further polls.
TEST(MoonguardFrame, TheWaitHandsIdleTheTimeLeftBeforeEachPoll)
{
    for (int already : {0, 5, 19, 20, 25}) {
        frame_clock::time_point clock{};
        const frame_clock::time_point start = clock - milliseconds(already);
        std::vector<frame_clock::duration> handed;
        wait_frame_end(
            start, [&] { return clock; },
            [&](frame_clock::duration left) {
                handed.push_back(left);
                clock += left / 2 + microseconds(1);
            });
        std::vector<frame_clock::duration> expected;
        frame_clock::time_point replay = start + milliseconds(already);
        while (replay - start < FRAME_TIME) {
            frame_clock::duration left = FRAME_TIME - (replay - start);
            expected.push_back(left);
            replay += left / 2 + microseconds(1);
        }
        EXPECT_EQ(handed, expected) << already << " ms already spent";
        EXPECT_GE(clock - start, FRAME_TIME) << already << " ms already spent";
        EXPECT_EQ(handed.empty(), already >= 20) << already << " ms already spent";
    }
}

// A whole run on memory bitmaps: a clock that moves a little at every reading, keys set by a
// script at every read, and a display that takes a set time to show a frame.
class MoonguardRun : public ::testing::Test {
protected:
    TestBitmap buffer{640, 480};
    TestBitmap display{640, 480};
    duration<double, std::milli> clock_ms{0};
    double tick_ms = 0.05;  // the clock's move at every reading
    double show_ms = 1;     // the time it takes to show a frame
    int reads = 0;          // key reads so far, over the whole run
    int screen_reads[3] = {}; // key reads on the title (0), in play (1) and on the game-over screen (2)
    std::vector<double> shown_at; // clock at every frame shown, in ms
    // Called at every key read with the number of reads so far; sets key[] and may ask to end.
    std::function<void(int)> script = [](int) {};
    bool request = false;
    int stage = 0; // the screen the next key read is on: 0 title, 1 play, 2 game over

    void SetUp() override
    {
        headless_allegro();
        set_spawn_angles(0, 360);
        reset_game();
        arcade_srand(1);
    }
    void TearDown() override { release_all_keys(); }

    // The clock now, as a time point.
    frame_clock::time_point at() const
    {
        return frame_clock::time_point(duration_cast<frame_clock::duration>(clock_ms));
    }

    // The scripted keys, clock, request and display, as the frame calls them.
    moonguard_calls calls()
    {
        return moonguard_calls{
            [this] {
                if (++reads > MAX_READS)
                    throw run_stuck();
                screen_reads[stage]++;
                script(reads);
                if (stage == 0 && key[KEY_ENTER] && !key[KEY_ESC] && !request)
                    stage = 1;
            },
            [this] {
                frame_clock::time_point t = at();
                clock_ms += duration<double, std::milli>(tick_ms);
                return t;
            },
            [this] { return request; },
            [this](BITMAP *frame) {
                if (gameover)
                    stage = 2;
                shown_at.push_back(clock_ms.count());
                blit(frame, display, 0, 0, 0, 0, 640, 480);
                clock_ms += duration<double, std::milli>(show_ms);
                if (static_cast<int>(shown_at.size()) > MAX_FRAMES)
                    throw run_stuck();
            },
            [](frame_clock::duration) {},
        };
    }

    // Runs the whole game; a run that never ends fails the test.
    game_end run()
    {
        game_end end = game_end::title;
        try {
            end = run_frames(buffer, display, calls());
        } catch (const run_stuck &) {
            ADD_FAILURE() << "Escape or the request was never seen: the run went on past " << MAX_FRAMES
                          << " frames or " << MAX_READS << " key reads";
        }
        return end;
    }

    // Plays only: the frame loop from a game already under way.
    bool play()
    {
        stage = 1;
        bool over = false;
        try {
            over = play_frames(buffer, calls());
        } catch (const run_stuck &) {
            ADD_FAILURE() << "Escape or the request was never seen: play went on past " << MAX_FRAMES
                          << " frames or " << MAX_READS << " key reads";
        }
        return over;
    }
};

// Puts a meteor below the earth that reaches 38 pixels, and ends the game, in the coming frame.
void meteor_reaching_the_earth()
{
    block[0] = meteor{40, 90, 0};
    active[0] = true;
}

TEST_F(MoonguardRun, PlayRunsAtFiftyFramesASecondAndALongFrameIsNotMadeUp)
{
    // Frame periods, start to start, by the time a frame takes to show.
    const double table[][2] = {{0.5, 20}, {5, 20}, {19, 20}, {30, 30}, {45, 45}};
    for (const auto &row : table) {
        reset_game();
        p_angle = 90;
        shown_at.clear();
        show_ms = row[0];
        script = [this](int) { key[KEY_ESC] = shown_at.size() >= 51; };
        EXPECT_FALSE(play());
        ASSERT_EQ(shown_at.size(), 51u);
        for (size_t i = 1; i < shown_at.size(); i++) {
            double period = shown_at[i] - shown_at[i - 1];
            ASSERT_GE(period, row[1]) << "frame " << i << ", showing takes " << row[0] << " ms";
            ASSERT_LE(period, row[1] + 0.2) << "frame " << i << ", showing takes " << row[0] << " ms";
        }
        EXPECT_EQ(loop_num, 51) << "every frame but the one that saw Escape counts";
        release_all_keys();
    }
}

TEST_F(MoonguardRun, EveryPlayFrameReadsFreshKeysHoweverLongItTakes)
{
    for (double frame_ms : {1.0, 20.0, 35.0}) {
        SCOPED_TRACE(frame_ms);
        reset_game();
        p_angle = 90;
        release_all_keys();
        shown_at.clear();
        reads = 0;
        show_ms = frame_ms;
        // Right for the second and third frames, then nothing, then Escape before the sixth frame.
        script = [](int n) {
            key[KEY_RIGHT] = n == 2 || n == 3;
            key[KEY_ESC] = n == 6;
        };
        EXPECT_FALSE(play());
        EXPECT_EQ(reads, 6) << "one key read a frame";
        EXPECT_EQ(shown_at.size(), 5u) << "the frame that sees Escape draws nothing";
        EXPECT_EQ(p_angle, 110);
    }
}

TEST_F(MoonguardRun, TheMoonTurnsOnTheKeysReadInItsOwnFrame)
{
    p_angle = 90;
    std::vector<int> angles;
    script = [&](int n) {
        angles.push_back(p_angle);
        key[KEY_LEFT] = n == 2;
        key[KEY_UP] = n == 4 || n == 5;
        key[KEY_ESC] = n == 7;
    };
    play();
    EXPECT_EQ(angles, (std::vector<int>{90, 90, 80, 80, 90, 100, 100}));
}

TEST_F(MoonguardRun, TitleAndGameOverKeepReadingKeysUntilTheirKey)
{
    meteor_reaching_the_earth();
    // Enter comes at the 40th read, then play ends in its first frame; Escape at the 40th read after.
    script = [this](int n) {
        key[KEY_ENTER] = n == 40;
        key[KEY_ESC] = stage == 2 && screen_reads[2] == 40;
    };
    game_end end = run();
    EXPECT_EQ(end, game_end::game_over);
    EXPECT_EQ(screen_reads[0] + screen_reads[1], 41) << "40 reads on the title and one in play";
    EXPECT_EQ(shown_at.size(), 1u);
    EXPECT_EQ(screen_reads[2], 40) << "the game-over screen waits, reading keys, for Escape";
}

// True when the display shows the second game-over line, which nothing else draws.
bool has_game_over_lines(BITMAP *bmp)
{
    int white = 0;
    for (int y = 260; y < 268; y++)
        for (int x = 250; x < 390; x++)
            white += pixel_rgb(bmp, x, y) == WHITE;
    return white > 50;
}

// The play frame's picture followed by the game-over lines, drawn from the state the game ended in.
void expected_game_over_picture(BITMAP *bmp)
{
    clear_bitmap(bmp);
    draw_play(bmp);
    draw_game_over(bmp);
}

TEST_F(MoonguardRun, TheFrameInWhichAMeteorReachesTheEarthIsShownUnderTheGameOverLines)
{
    meteor_reaching_the_earth();
    script = [this](int n) {
        key[KEY_ENTER] = n == 1;
        key[KEY_ESC] = stage == 2 && screen_reads[2] == 3;
    };
    double before = clock_ms.count();
    EXPECT_EQ(run(), game_end::game_over);
    ASSERT_TRUE(gameover);
    EXPECT_EQ(block[0].dist, 38);
    EXPECT_EQ(loop_num, 0) << "the last frame is not counted";
    EXPECT_LT(clock_ms.count() - before, 20) << "no frame wait after the last frame";

    TestBitmap expected{640, 480};
    expected_game_over_picture(expected);
    EXPECT_EQ(pixel_rgb(display, 320, 240 + 38), METEOR) << "the meteor lies over the earth";
    EXPECT_EQ(pixel_rgb(display, 320, 240), EARTH);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(pixel_rgb(display, x, y), pixel_rgb(expected, x, y)) << x << "," << y;
    EXPECT_EQ(count_rgb(buffer, Rgb{0, 0, 0}), 640 * 480) << "the back buffer is cleared after showing";
}

struct EndCase {
    const char *what;
    int screen;     // 0 title, 1 play, 2 game over
    bool by_escape; // Escape, or else a termination request
    game_end end;
    size_t frames;
    bool game_over_lines;
};

TEST_F(MoonguardRun, EscapeAndTerminationRequestsEndEveryScreen)
{
    const EndCase cases[] = {
        {"Escape on the title", 0, true, game_end::title, 0, false},
        {"request on the title", 0, false, game_end::title, 0, false},
        {"Escape in play", 1, true, game_end::play, 3, false},
        {"request in play", 1, false, game_end::play, 3, false},
        {"Escape on game over", 2, true, game_end::game_over, 1, true},
        {"request on game over", 2, false, game_end::game_over, 1, true},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.what);
        reset_game();
        p_angle = 90;
        if (c.screen == 2)
            meteor_reaching_the_earth();
        release_all_keys();
        clear_bitmap(display);
        shown_at.clear();
        reads = 0;
        stage = 0;
        request = false;
        for (int &n : screen_reads)
            n = 0;
        // The key or request comes at the fourth read on its screen; Enter, if play is to come, at the first.
        script = [&](int n) {
            key[KEY_ENTER] = c.screen > 0 && n == 1;
            bool now = stage == c.screen && screen_reads[c.screen] == 4;
            if (now && c.by_escape)
                key[KEY_ESC] = 1;
            if (now && !c.by_escape)
                request = true;
        };
        EXPECT_EQ(run(), c.end);
        EXPECT_EQ(shown_at.size(), c.frames);
        EXPECT_EQ(has_game_over_lines(display), c.game_over_lines);
        EXPECT_EQ(pixel_rgb(display, 320, 240) == EARTH, c.frames > 0) << "a frame was shown";
    }
}

} // namespace
