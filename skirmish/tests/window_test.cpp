// The real arena-shooter programs in a private X server, driven by synthetic keys and mouse.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "headless.h"
#include "rate_fit.h"
#include "reference_picture.h"
#include "skirmish_draw.h"
#include "skirmish_frame.h"
#include "skirmish_rules.h"
#include "window_fixture.h"
#include "window_readings.h"

namespace {

const Rgb WHITE{255, 255, 255};
const Rgb GREEN{0, 255, 0};
const Rgb DARK_RED{127, 0, 0};
const int RATE_READINGS = 15;         // readings of the pass shown, for the pass rate
const double READING_GAP_S = 0.5;     // seconds between two readings
const int READING_ATTEMPTS = 5;       // pictures taken for one reading at most
const double RATE_TOLERANCE = 0.05;   // a share of the expected rate

// True when the white pixels of the 8-row band at row y are exactly those of the text in Allegro's font.
bool text_in_band(const WindowShot &s, const std::string &text, int y)
{
    const WindowShot band = drawn_headlessly(640, 8, 32, [&](BITMAP *ref) {
        textprintf_ex(ref, font, 0, 0, makecol(255, 255, 255), -1, "%s", text.c_str());
    });
    return same_pixels_of_colour(s, 0, y, band, WHITE);
}

// True when the band at row 0 reads "hp: N" for some N from low to 100 (enemy shots may have hit).
bool hp_text_shown(const WindowShot &s, int low)
{
    for (int hp = low; hp <= 100; hp++)
        if (text_in_band(s, "hp: " + std::to_string(hp), 0))
            return true;
    return false;
}

// A private X server; each test starts the program it needs.
class ArenaWindow : public ::testing::Test, protected GameWindowTest {
protected:
    // Waits for a picture that passes ok; when none comes in time, fails the test saying which
    // state never came, keeps the last picture for a look, and returns it.
    WindowShot await(const std::function<bool(const WindowShot &)> &ok, const std::string &state_not_come,
                     int timeout_ms = 20000)
    {
        WindowShot shot = wait_for(ok, timeout_ms);
        if (shot.w != 640 || shot.h != 480 || !ok(shot)) {
            ADD_FAILURE() << state_not_come;
            if (shot.w == 640)
                shot.save_ppm("/tmp/skirmish_window_test_last.ppm");
        }
        return shot;
    }
};

// True when the player's disc stands whole with its centre at (x, y).
bool player_at(const WindowShot &s, int x, int y)
{
    Box b = green_box(s);
    return b.x0 == x - 10 && b.x1 == x + 10 && b.y0 == y - 10 && b.y1 == y + 10;
}

// True when every tenth column of the segment from (x0, y0) to (x1, y1), outside the first
// `skip` columns, has a white pixel within one row of the segment.
bool white_segment(const WindowShot &s, int x0, int y0, int x1, int y1, int skip)
{
    for (int x = x0 + skip; x <= x1; x += 10) {
        int y = y0 + (x - x0) * (y1 - y0) / (x1 - x0);
        if (s.at(x, y) != WHITE && s.at(x, y - 1) != WHITE && s.at(x, y + 1) != WHITE)
            return false;
    }
    return s.at(x1, y1) == WHITE;
}

TEST_F(ArenaWindow, WalledFirstFrameShowsPlayerAimingLineAndTexts)
{
    ASSERT_NO_FATAL_FAILURE(start(SKIRMISH_R_PATH));
    place_pointer(x.display(), win, 600, 400);
    WindowShot shot = await([](const WindowShot &s) { return white_segment(s, 320, 240, 600, 400, 12); },
                            "the pointer was not taken: no aiming line from the player to (600, 400)");
    Box player = green_box(shot);
    EXPECT_EQ(player.x0, 310);
    EXPECT_EQ(player.x1, 330);
    EXPECT_EQ(player.y0, 230);
    EXPECT_EQ(player.y1, 250);
    EXPECT_TRUE(white_segment(shot, 320, 240, 600, 400, 12)) << "aiming line to the pointer";
    EXPECT_TRUE(hp_text_shown(shot, 1)) << "no \"hp: N\" in the top row";
    EXPECT_TRUE(text_in_band(shot, "score: 0", 10)) << "no \"score: 0\" in row 10";
    if (HasFailure())
        shot.save_ppm("/tmp/skirmish_r_first_frame.ppm");
    end_with_escape();
}

// True when the dark red pixels (the enemy squares) of the window and of the frame are the same.
bool same_enemy_squares(const WindowShot &s, BITMAP *frame)
{
    const uint32_t dark_red = static_cast<uint32_t>(makecol(127, 0, 0));
    for (int y = 0; y < 480; y++) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(frame->line[y]);
        for (int x = 0; x < 640; x++)
            if ((s.at(x, y) == DARK_RED) != ((row[x] & 0xFFFFFF) == dark_red))
                return false;
    }
    return true;
}

// Plays the walled game from its unseeded start without a window, with no key or button and the
// pointer on the player, and returns the first pass from first_pass up to last_pass whose frame
// shows the window's enemy squares, or 0 when none does.
int pass_showing_the_same_enemies(const WindowShot &s, int last_pass, int first_pass = 1)
{
    start_unseeded_opening(false);
    TestBitmap frame(640, 480);
    int found = 0;
    for (int pass = 1; pass <= last_pass && found == 0; pass++) {
        logic_step();
        if (pass < first_pass)
            continue;
        draw_frame(frame);
        if (same_enemy_squares(s, frame))
            found = pass;
    }
    reset_arena();
    return found;
}

TEST_F(ArenaWindow, WalledOpeningEnemiesComeFromTheUnseededGeneratorAt250PassesASecond)
{
    const double launched = now_s();
    ASSERT_NO_FATAL_FAILURE(start(SKIRMISH_R_PATH, 320, 240));
    // The program cannot be further on than the timer's ticks since it was launched allow.
    auto passes_so_far = [launched] {
        return PASSES_PER_TICK * (static_cast<int>(seconds_since(launched) * 1193181.0 / LOGIC_TIMER_PERIOD) + 2);
    };
    int pass = 0;
    double first_seen = 0;
    WindowShot shot = await(
        [&](const WindowShot &s) {
            first_seen = seconds_since(launched); // the picture was just taken
            pass = pass_showing_the_same_enemies(s, passes_so_far());
            return pass > 0;
        },
        "the window never showed the enemy squares of the unseeded opening");
    ASSERT_GT(pass, 0) << "the enemy squares are those of the unseeded opening, some passes on";
    EXPECT_GT(shot.count(DARK_RED), 0);
    std::printf("the window showed the enemies of pass %d\n", pass);
    if (HasFailure())
        shot.save_ppm("/tmp/skirmish_r_opening.ppm");

    // Then the window is read every half second for some seconds, each picture matched to the pass it
    // shows. The pace is 7 passes a tick of 33333 timer units, 250.6 a second (6 a tick, or a tick of
    // 39772 units, would make about 210; a tick of 28000 units about 298). A busy machine can leave
    // the program some passes behind the timer at a reading, never ahead: the rate is taken between
    // the readings nearest the timer in the first and in the last third.
    struct Reading {
        double seconds;
        int pass;
    };
    std::vector<Reading> readings;
    int last = pass;
    for (int i = 0; i < RATE_READINGS; i++) {
        double due = first_seen + READING_GAP_S * (i + 1);
        double now = seconds_since(launched);
        if (now < due)
            pause_ms(static_cast<int>((due - now) * 1000));
        // A picture taken while the program is copying its frame can mix two passes: read again.
        double seen = 0;
        int found = 0;
        for (int attempt = 0; attempt < READING_ATTEMPTS && found == 0; attempt++) {
            seen = seconds_since(launched);
            found = pass_showing_the_same_enemies(grab(x.display(), win), passes_so_far(), last);
        }
        ASSERT_GT(found, 0) << "reading " << i << ": the window no longer showed the enemies of the unseeded game, "
                               "or showed them further on than the timer allows";
        last = found;
        readings.push_back({seen, last});
    }
    const double expected = PASSES_PER_TICK * 1193181.0 / LOGIC_TIMER_PERIOD;
    std::vector<double> seconds, passes;
    for (const Reading &r : readings) {
        seconds.push_back(r.seconds);
        passes.push_back(r.pass);
    }
    const EdgeReadings nearest_the_timer = upper_edge(seconds, passes, expected);
    Reading early = readings[nearest_the_timer.early];
    Reading late = readings[nearest_the_timer.late];
    double rate = (late.pass - early.pass) / (late.seconds - early.seconds);
    RecordProperty("passes_per_second", std::to_string(rate));
    std::printf("passes %d to %d in %.3f s: %.1f passes a second\n", early.pass, late.pass,
                late.seconds - early.seconds, rate);
    EXPECT_NEAR(rate, expected, expected * RATE_TOLERANCE) << "the game does not run 7 passes a tick of 33333 units";
    end_with_escape();
}

TEST_F(ArenaWindow, WalledPlayerMovesAtTheFixedPaceAndStopsAtColumn640)
{
    ASSERT_NO_FATAL_FAILURE(start(SKIRMISH_R_PATH));
    place_pointer(x.display(), win, 100, 400);
    await([](const WindowShot &s) { return player_at(s, 320, 240); }, "the player never showed in the middle");
    const double pressed = now_s();
    key_down(x.display(), XK_d);
    // 320 passes from the middle to the wall: about 1.28 s at 250.6 passes a second.
    WindowShot at_wall = await(
        [](const WindowShot &s) {
            Box b = green_box(s);
            return b.x0 == 630 && b.x1 == 639;
        },
        "D was not taken: the player never reached column 640");
    double seconds = seconds_since(pressed);
    RecordProperty("seconds_to_wall", std::to_string(seconds));
    std::printf("seconds to the wall: %.3f\n", seconds);
    EXPECT_EQ(green_box(at_wall).x0, 630) << "the centre reached column 640";
    // A loaded machine may run late, never early: the slow side of the band is generous.
    EXPECT_GE(seconds, 0.9) << "the player crossed half the arena too fast for the fixed pace";
    EXPECT_LE(seconds, 5.0) << "the player crossed half the arena too slowly for the fixed pace";
    pause_ms(500); // about 125 more passes with D held
    Box still = green_box(grab(x.display(), win));
    EXPECT_EQ(still.x0, 630) << "the centre stops at column 640";
    EXPECT_EQ(still.y0, 230);
    key_up(x.display(), XK_d);
    end_with_escape();
}

TEST_F(ArenaWindow, WalledButtonFiresTowardsThePointer)
{
    ASSERT_NO_FATAL_FAILURE(start(SKIRMISH_R_PATH));
    place_pointer(x.display(), win, 620, 240);
    await([](const WindowShot &s) { return player_at(s, 320, 240) && white_segment(s, 320, 240, 620, 240, 12); },
          "the pointer was not taken: no aiming line from the player to (620, 240)");
    EXPECT_EQ(grab(x.display(), win).count(GREEN, 340, 230, 640, 251), 0) << "no shot before the button";
    // The button is held until the shot shows.
    mouse_button(x.display(), 1, true);
    WindowShot shot = await([](const WindowShot &s) { return s.count(GREEN, 340, 230, 640, 251) > 20; },
                            "the button was not taken: no green shot right of the player");
    mouse_button(x.display(), 1, false);
    EXPECT_GT(shot.count(GREEN, 340, 230, 640, 251), 20) << "a green shot flies right of the player";
    EXPECT_EQ(shot.count(GREEN, 0, 0, 300, 480), 0) << "and nowhere else";
    end_with_escape();
}

TEST_F(ArenaWindow, OpenArenaHasNoLineNoTextAndThePlayerCanLeave)
{
    ASSERT_NO_FATAL_FAILURE(start(SKIRMISH_PATH));
    place_pointer(x.display(), win, 600, 400);
    WindowShot first = await([](const WindowShot &s) { return player_at(s, 320, 240); },
                             "the player never showed in the middle");
    EXPECT_EQ(first.count(WHITE), 0) << "no aiming line and no text";

    key_down(x.display(), XK_d);
    WindowShot gone = await([](const WindowShot &s) { return green_box(s).empty(); },
                            "D was not taken: the player never left the window on the right");
    key_up(x.display(), XK_d);
    EXPECT_TRUE(green_box(gone).empty()) << "the player left the window on the right";
    EXPECT_EQ(gone.count(WHITE), 0);

    key_down(x.display(), XK_a);
    WindowShot back = await(
        [](const WindowShot &s) {
            Box b = green_box(s);
            return !b.empty() && b.x1 < 620;
        },
        "A was not taken: the player never came back into the window");
    key_up(x.display(), XK_a);
    Box b = green_box(back);
    EXPECT_EQ(b.x1 - b.x0, 20) << "the whole disc is back in the window";
    EXPECT_EQ(b.y0, 230);
    end_with_escape();
}

// A program, and the termination request it is sent (none: number 0, no name).
struct EndCase {
    const char *program;
    const char *path;
    TerminationSignal request;
};

// Prints a case's program and signal.
void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.program << " signal " << c.request.number;
}

// A case's name: the program, and the signal when there is one.
std::string case_name(const ::testing::TestParamInfo<EndCase> &info)
{
    const std::string signal_name = info.param.request.name;
    return std::string(info.param.program) + (signal_name.empty() ? "" : "_") + signal_name;
}

class ArenaEnd : public ArenaWindow, public ::testing::WithParamInterface<EndCase> {
protected:
    // Starts the program and waits until it plays: the player drawn in the middle of the window.
    void start_playing(const char *path)
    {
        ASSERT_NO_FATAL_FAILURE(start(path));
        WindowShot s = await([](const WindowShot &shot) { return player_at(shot, 320, 240); },
                             "the program never showed the player: play did not begin");
        ASSERT_TRUE(player_at(s, 320, 240));
    }
};

TEST_P(ArenaEnd, ATerminationRequestDuringPlayEndsWith128PlusTheSignal)
{
    const EndCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_playing(c.path));
    const double sent = now_s();
    expect_clean_end_on_signal(game(), c.request.number, 1000);
    double ms = seconds_since(sent) * 1000;
    std::printf("%s ended %.0f ms after signal %d with status %d\n", c.program, ms, c.request.number,
                game().exit_code());
    EXPECT_EQ(game().error_output(), "") << "a termination request ends the program without a word";
}

// Both programs, each with every termination request.
std::vector<EndCase> end_cases()
{
    const std::pair<const char *, const char *> programs[] = {{"skirmish_r", SKIRMISH_R_PATH},
                                                              {"skirmish", SKIRMISH_PATH}};
    std::vector<EndCase> cases;
    for (const auto &[program, path] : programs)
        for (const TerminationSignal &request : TERMINATION_SIGNALS)
            cases.push_back(EndCase{program, path, request});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(BothPrograms, ArenaEnd, ::testing::ValuesIn(end_cases()), case_name);

class ArenaLostDisplay : public ArenaEnd {};

TEST_P(ArenaLostDisplay, TheXServerKilledDuringPlayEndsWithOneLineAndStatusOne)
{
    const EndCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_playing(c.path));
    expect_clean_end_on_lost_display(x, game(), c.program);
}

const EndCase LOST_DISPLAY_CASES[] = {{"skirmish_r", SKIRMISH_R_PATH, {0, "", 0}},
                                      {"skirmish", SKIRMISH_PATH, {0, "", 0}}};
INSTANTIATE_TEST_SUITE_P(BothPrograms, ArenaLostDisplay, ::testing::ValuesIn(LOST_DISPLAY_CASES), case_name);

TEST(NoDisplay, BothProgramsPrintOneLineAndExitOne)
{
    expect_startup_report_without_display(SKIRMISH_R_PATH);
    expect_startup_report_without_display(SKIRMISH_PATH);
}

} // namespace
