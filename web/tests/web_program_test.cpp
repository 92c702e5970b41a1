// A game's programs on the web site in a browser engine (ARCADE_BROWSER: chromium, the default,
// firefox or webkit), each page opened from a local server on 127.0.0.1: several starts that each show the first picture as the game draws it, take one input,
// end on Escape with the page saying "<program> ended (exit status 0)" and log no console error;
// the game's pace (the rate of its counter over at least 5 s of play) and its pause while the tab
// is hidden; moon guard's page left idle while its title waits for Enter; the page's message when
// WebAssembly is missing or the .wasm cannot be loaded; and the page's input: nothing held stays
// held once the page stops hearing it, and the keys go to the game only while its canvas has the
// focus, so that the page's own link works from the keyboard; and the same input and end through
// a phone's on-screen controls and through a gamepad, and the walled arena's fire by a finger on
// its canvas and by the pad's right stick and trigger; and the list's links, each opening its
// program's page, which plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browser_bridge.h"
#include "browser_start.h"
#include "game_checks.h"
#include "test_clock.h"

// Prints a program by its name, as the test's parameter.
void PrintTo(const CheckedProgram &p, std::ostream *os)
{
    *os << p.program;
}

namespace {

// The starts of each program; ARCADE_WEB_STARTS in the environment may ask for another number.
const int STARTS = 5;
// Every other start is made in a viewport that fits the canvas at twice its size, so that the
// pointer is also read through a scaled canvas.
const int LARGE_VIEWPORT_W = 1600, LARGE_VIEWPORT_H = 1100;
const int SMALL_VIEWPORT_W = 1000, SMALL_VIEWPORT_H = 700;

// Allegro's timer runs at this many units a second.
const double TIMER_UNITS = 1193181;
// Pace: play is measured over at least this many seconds, in samples this far apart; a counter
// that stands still for one sample gap ends a stretch of play.
const double MEASURE_S = 6;
const int SAMPLE_MS = 100;
const double PACE_TOLERANCE = 0.01;
// A steadiest stretch is this many pictures in a row.
const size_t PACE_WINDOW = 50;
const int MOST_ROUNDS = 8;     // starts of the program to gather the play from
const double ROUND_MOST_S = 40; // the longest one start is sampled
// Hiding: the tab stays hidden this long (35 ticks and more of every game), and after its return
// the counter may grow in RETURN_MS by the rate's due and RETURN_SLACK ticks' worth more (a tick at
// each edge of the time, and one that was pending when the tab was hidden), but not by a burst of
// the ticks missed.
const int HIDDEN_MS = 1000;
const int HIDE_SETTLE_MS = 100;
const int RETURN_MS = 200;
const double RETURN_SLACK = 3;
// A tapped Escape ends the program within this time.
const int TAP_END_MS = 5000;
// A failure message comes within this time of the page's load.
const int FAILURE_MS = 20000;
// The page's input: the longest wait for the arena's passes (its counter "shown"); the passes
// after which the shots in flight have left, those that must then go by with no new shot (three
// times the 201 between the player's shots), and those the disc must stay in one place. Below the
// disc's bottom row the
// walled arena's only green is the player's shots, aimed straight down at AIM_Y.
const int LET_GO_MS = 10000;
const double LEFT_PASSES = 250;
const double QUIET_PASSES = 650;
const double STILL_PASSES = 25;
const int BELOW_DISC_Y = 256;
const int AIM_X = 320, AIM_Y = 470;
// The disc is taken to have moved right once its left edge is past this column, and it must stop
// short of this one (the arena's right edge is 640).
const int DISC_MOVED_X0 = 310;
const int DISC_STOP_X1 = 630;
const Rgb PLAYER_GREEN{0, 255, 0};
// The standard gamepad's right stick's vertical axis and its right trigger's button.
const int PAD_RIGHT_STICK_Y = 3;
const int PAD_RIGHT_TRIGGER = 7;
// The page's elements: the canvas and its "Back to the list" link.
const char *const CANVAS = "document.getElementById('screen')";
const char *const BACK_LINK = "document.querySelector('#back a')";
const char *const FULLSCREEN_BUTTON = "document.getElementById('fullscreen')";
// The arena's walled program, standing still with the pointer on its player, dies in its pass
// 11413 (45.5 s): the page must tell its end with status -1 well within this time.
const int ARENA_DEATH_MS = 120000;

// The engine the tests run in, from ARCADE_BROWSER (chromium when it is not set).
std::string engine_asked()
{
    const char *e = std::getenv("ARCADE_BROWSER");
    return e && *e ? e : "chromium";
}

// The bridge for the whole test program, started before the first test.
class BridgeEnvironment : public ::testing::Environment {
public:
    // Starts the bridge on the site's folder, in the engine asked for.
    void SetUp() override
    {
        std::printf("[web] the pages in %s\n", engine_asked().c_str());
        bridge = std::make_unique<BrowserBridge>(ARCADE_BROWSER_BRIDGE, ARCADE_WEB_SITE, engine_asked());
    }
    // Ends the bridge, which closes the browser.
    void TearDown() override { bridge.reset(); }
    std::unique_ptr<BrowserBridge> bridge;
};

BridgeEnvironment *const environment =
    static_cast<BridgeEnvironment *>(::testing::AddGlobalTestEnvironment(new BridgeEnvironment));

// The bridge, failing the test fatally when it could not start.
#define ASSERT_BRIDGE()                                                                                          \
    ASSERT_TRUE(environment->bridge && environment->bridge->ready())                                            \
        << "the browser bridge is not ready: " << (environment->bridge ? environment->bridge->failure() : "none")

// The number of starts asked for.
int starts()
{
    return starts_asked("ARCADE_WEB_STARTS", STARTS);
}

// The program of this test program's game by its name.
const CheckedProgram *checked(const std::string &program)
{
    for (const CheckedProgram &p : CHECKED_PROGRAMS)
        if (program == p.program)
            return &p;
    return nullptr;
}

class WebProgramTest : public ::testing::TestWithParam<CheckedProgram> {};

// One start: the page, its first picture, the input, Escape, and no console error; its times are
// kept when it passed. Escape is pressed even after a failed step, so that the failure also tells
// whether the program still takes keys and ends.
void start_once(const CheckedProgram &p, bool large, std::vector<StartTimes> *times, std::vector<double> *scales)
{
    const int failures_before = failures_so_far();
    BrowserStart s(*environment->bridge, p.program, large ? LARGE_VIEWPORT_W : SMALL_VIEWPORT_W,
                   large ? LARGE_VIEWPORT_H : SMALL_VIEWPORT_H);
    ASSERT_NO_FATAL_FAILURE(s.launch(PageFault::none, p.still_at_first_picture));
    p.first_picture(s);
    if (failures_so_far() == failures_before)
        p.one_input(s);
    int status;
    if (!s.ended(&status))
        s.end_with_escape();
    EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
    if (failures_so_far() == failures_before) {
        times->push_back(s.times());
        scales->push_back(s.canvas_scale());
    }
}

TEST_P(WebProgramTest, StartsShowTheFirstPictureTakeAnInputAndEndOnEscape)
{
    ASSERT_BRIDGE();
    const CheckedProgram &p = GetParam();
    p.prepare();
    const int n = starts();
    std::vector<StartTimes> times;
    std::vector<double> scales;
    const double began = now_s();
    for (int i = 1; i <= n; i++) {
        SCOPED_TRACE(std::string(p.program) + ".html, start " + std::to_string(i) + " of " + std::to_string(n) +
                     " (input: " + p.input + ")");
        start_once(p, i % 2 == 0, &times, &scales);
    }
    std::vector<double> load, first, open_to_first, input, end;
    for (const StartTimes &t : times) {
        load.push_back(t.window);
        first.push_back(t.first_picture);
        open_to_first.push_back(t.window + t.first_picture);
        input.push_back(t.input);
        end.push_back(t.end);
    }
    std::string scale_list;
    for (double k : scales)
        scale_list += (scale_list.empty() ? "" : ",") + std::to_string(static_cast<int>(std::lround(k)));
    std::printf("[%s] %zu of %d starts passed in %.1f s; seconds: open to load %s, to first picture +%s "
                "(open to first picture %s), to the input's effect +%s, Escape to end %s; canvas scales %s\n",
                p.program, times.size(), n, seconds_since(began), spread(load).c_str(), spread(first).c_str(),
                spread(open_to_first).c_str(), spread(input).c_str(), spread(end).c_str(), scale_list.c_str());
    EXPECT_EQ(static_cast<int>(times.size()), n) << "not every start of " << p.program << ".html passed";
}

// The ways other than the keyboard that a program's input and its end are made: the input, the
// viewport (a phone held sideways for the on-screen controls), and what the failures call it.
struct InputWay {
    const char *name;
    InputMode input;
    int viewport_w, viewport_h;
};

const InputWay INPUT_WAYS[] = {
    {"the touch controls of a phone held sideways", InputMode::touch, BrowserStart::PHONE_W, BrowserStart::PHONE_H},
    {"a gamepad on a desktop", InputMode::pad, SMALL_VIEWPORT_W, SMALL_VIEWPORT_H},
};

// The game whose one input is the pointer alone: its pad has no keys to give it.
const char *const POINTER_GAME = "antcannon";

// Through the on-screen controls of a phone (fingers on them, and on the canvas where a touch there
// moves the pointer) and through a gamepad, the program shows its first picture, takes its input
// and ends on Quit (the pad's Back) with status 0 and no console error.
TEST_P(WebProgramTest, TheTouchControlsAndAPadGiveTheInputAndQuitEndsIt)
{
    ASSERT_BRIDGE();
    const CheckedProgram &p = GetParam();
    p.prepare();
    for (const InputWay &way : INPUT_WAYS) {
        SCOPED_TRACE(std::string(p.program) + ".html through " + way.name + " (input: " + p.input + ")");
        const int failures_before = failures_so_far();
        BrowserStart s(*environment->bridge, p.program, way.viewport_w, way.viewport_h, way.input);
        ASSERT_NO_FATAL_FAILURE(s.launch(PageFault::none, p.still_at_first_picture));
        p.first_picture(s);
        if (failures_so_far() == failures_before && !(way.input == InputMode::pad && std::string(p.game) == POINTER_GAME))
            p.one_input(s);
        int status;
        EXPECT_FALSE(s.ended(&status)) << p.program << " ended before Quit, with status " << status;
        s.end_with_escape();
        EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
    }
}

// The ways a player presses a program's controls: a finger on the phone page's control of its label,
// the pad's button for it, and the pad's left stick for a direction.
const InputWay CONTROL_WAYS[] = {
    {"a finger on the phone page's control", InputMode::touch, BrowserStart::PHONE_W, BrowserStart::PHONE_H},
    {"the pad's button", InputMode::pad, SMALL_VIEWPORT_W, SMALL_VIEWPORT_H},
    {"the pad's left stick", InputMode::stick, SMALL_VIEWPORT_W, SMALL_VIEWPORT_H},
};

// True when the pad's part is a direction, which the left stick gives too.
bool direction(const std::string &pad)
{
    return pad == "up" || pad == "down" || pad == "left" || pad == "right";
}

// Every control of the program, pressed as a player would (a finger on the control of its label, the
// pad's button for it, the pad's stick for a direction), has its effect in the game as the game's
// checks write it: whatever key the page gives it, a control that gives the wrong one fails.
TEST_P(WebProgramTest, EveryControlHasItsEffectInTheGame)
{
    ASSERT_BRIDGE();
    const CheckedProgram &p = GetParam();
    std::vector<ControlCheck> controls;
    for (const ControlCheck &c : CONTROL_CHECKS)
        if (p.program == std::string(c.program))
            controls.push_back(c);
    ASSERT_FALSE(controls.empty()) << p.program << " has no controls checked";
    p.prepare();
    for (const ControlCheck &c : controls)
        for (const InputWay &way : CONTROL_WAYS) {
            if (way.input == InputMode::stick && !direction(c.pad))
                continue;
            SCOPED_TRACE(std::string(p.program) + ".html, " + c.label + " by " + way.name + " (pad: " + c.pad +
                         "): " + c.effect);
            BrowserStart s(*environment->bridge, p.program, way.viewport_w, way.viewport_h, way.input);
            s.use_controls(controls);
            ASSERT_NO_FATAL_FAILURE(s.launch(PageFault::none, p.still_at_first_picture));
            ASSERT_NO_FATAL_FAILURE(p.first_picture(s));
            c.check(s);
            int status;
            if (!s.ended(&status))
                s.end_with_escape();
            EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
        }
}

// The links of the site's list to a program's page: its picture, its name and its Play link.
const char *const LIST_LINKS[] = {"li > a", "h2 a", "a.play-link"};

// Each of the list's links to a program opens the program's page, which shows its first picture
// and ends on Escape with status 0 and no console error.
TEST_P(WebProgramTest, TheListsLinksOpenTheProgramsPageWhichPlays)
{
    ASSERT_BRIDGE();
    const CheckedProgram &p = GetParam();
    p.prepare();
    for (const char *link : LIST_LINKS) {
        SCOPED_TRACE(std::string("index.html's link ") + link + " to " + p.program + ".html");
        BrowserStart s(*environment->bridge, p.program);
        ASSERT_NO_FATAL_FAILURE(s.launch_from_the_list(link, p.still_at_first_picture));
        p.first_picture(s);
        int status;
        if (!s.ended(&status))
            s.end_with_escape();
        EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
    }
}

// The ways a page is made to fail, and the words its failure message must hold (after the
// program's name).
struct FailureCase {
    const char *name;
    PageFault fault;
    const char *words;
};

const FailureCase FAILURE_CASES[] = {
    {"NoWebAssembly", PageFault::no_webassembly, "it has no WebAssembly"},
    {"WasmNotLoaded", PageFault::wasm_aborted, "Could not load"},
};

// A tap of Escape whose press and release reach the page together, shorter than any tick, still
// counts: the program ends on it, as on a held Escape. A game whose picture changes soon after its
// first stands still at it, and taps as soon as it is shown again.
TEST_P(WebProgramTest, ATapOfEscapeThatTheProgramCouldNotSeeHeldStillEndsIt)
{
    ASSERT_BRIDGE();
    const CheckedProgram &p = GetParam();
    p.prepare();
    BrowserStart s(*environment->bridge, p.program);
    ASSERT_NO_FATAL_FAILURE(s.launch(PageFault::none, p.still_at_first_picture));
    ASSERT_NO_FATAL_FAILURE(p.first_picture(s));
    s.show_if_hidden();
    s.ask("tap Escape");
    int status = -1;
    ASSERT_TRUE(wait_until([&] { return s.ended(&status); }, TAP_END_MS))
        << "a tap of Escape was not taken: " << p.program << " still runs " << TAP_END_MS << " ms after it";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
}

// The page's failure message once one has come, within FAILURE_MS; empty when none came.
std::string failure_message(BrowserStart &s)
{
    std::string failure;
    wait_until(
        [&] {
            failure = s.ask("text #message .failure").text;
            return !failure.empty();
        },
        FAILURE_MS);
    return failure;
}

// A page that cannot run its program says so in its message area, in words that name the
// program and the failure, instead of leaving a blank canvas.
TEST_P(WebProgramTest, APageThatCannotRunItsProgramSaysWhy)
{
    ASSERT_BRIDGE();
    const std::string program = GetParam().program;
    for (const FailureCase &c : FAILURE_CASES) {
        SCOPED_TRACE(c.name);
        BrowserStart s(*environment->bridge, program);
        ASSERT_NO_FATAL_FAILURE(s.launch(c.fault));
        const std::string failure = failure_message(s);
        ASSERT_NE(failure, "") << "no failure message came within " << FAILURE_MS << " ms; the page says: "
                               << s.status();
        EXPECT_NE(failure.find(program), std::string::npos) << "the message does not name " << program << ": " << failure;
        EXPECT_NE(failure.find(c.words), std::string::npos)
            << "the message does not say \"" << c.words << "\": " << failure;
    }
}

// When a program fails: the page made to fail, whether it fails in play (the pictures broken once
// the first has shown), and the words of the error it must tell.
struct TrapCase {
    const char *when;
    PageFault fault;
    bool in_play;
    const char *error;
};

const TrapCase TRAP_CASES[] = {
    {"at its start, before it ever slept", PageFault::context_broken, false, "the test broke the canvas"},
    {"at its first picture", PageFault::pictures_broken, false, "the test broke the pictures"},
    {"in play", PageFault::none, true, "the test broke the pictures"},
};

// True when the page shows one of its on-screen controls.
const char *const CONTROL_SHOWN =
    "[...document.querySelectorAll('#stage .control')].some(e => e.getBoundingClientRect().width > 0)";

// A program that fails at any time (an error thrown in it, as a trap is) ends as at its normal end:
// the page says it stopped with the failure, in the error's words, no longer says it is playing,
// has no on-screen controls and no input for the program left (the canvas out of the keyboard's
// order), logs no error of its own, and offers "Play again", which plays again.
TEST(WebFailure, AProgramThatFailsAtAnyTimeSaysSoEndsItsControlsAndOffersPlayAgain)
{
    ASSERT_BRIDGE();
    const CheckedProgram &p = CHECKED_PROGRAMS.front();
    p.prepare();
    for (const TrapCase &c : TRAP_CASES) {
        SCOPED_TRACE(std::string(p.program) + ".html on a phone, failing " + c.when);
        BrowserStart s(*environment->bridge, p.program, BrowserStart::PHONE_W, BrowserStart::PHONE_H, InputMode::touch);
        ASSERT_NO_FATAL_FAILURE(s.launch(c.fault, c.in_play && p.still_at_first_picture));
        if (c.in_play) {
            ASSERT_NO_FATAL_FAILURE(p.first_picture(s));
            ASSERT_EQ(s.evaluate(CONTROL_SHOWN), "true") << "the controls did not show while the program ran";
            s.ask("break pictures");
            s.show_if_hidden();
            s.ask("tap Enter"); // moon guard's title shows no new picture until play
        }
        const std::string failure = failure_message(s);
        ASSERT_NE(failure, "") << "no failure came on the page within " << FAILURE_MS << " ms; it says: " << s.status();
        EXPECT_NE(failure.find(std::string(p.program) + " stopped with a failure"), std::string::npos)
            << "the message does not say that " << p.program << " stopped with a failure: " << failure;
        EXPECT_NE(failure.find(c.error), std::string::npos) << "the message does not tell the error (\"" << c.error
                                                            << "\"): " << failure;
        EXPECT_EQ(s.status().find("Escape ends it"), std::string::npos)
            << "the page still says the program plays: " << s.status();
        EXPECT_EQ(s.evaluate(CONTROL_SHOWN), "false") << "the on-screen controls are still shown";
        EXPECT_EQ(s.evaluate(std::string(CANVAS) + ".hasAttribute('tabindex')"), "false")
            << "the canvas still takes the keys";
        EXPECT_EQ(s.evaluate("document.documentElement.classList.contains('running')"), "false")
            << "the page is still marked running";
        EXPECT_EQ(s.evaluate("document.activeElement && document.activeElement.textContent"), "\"Play again\"")
            << "\"Play again\" is not offered with the focus";
        EXPECT_EQ(s.ask("text #message .choices a").text, "Back to the list") << "the list is not offered";
        EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
        if (c.in_play) {
            s.ask("click #message .choices button");
            // The failed page keeps its last picture: the page loaded again is the one running.
            ASSERT_TRUE(wait_until(
                [&] {
                    // Asked of the bridge itself: an answer lost to the page's navigation is no failure.
                    const BridgeAnswer a = environment->bridge->ask("eval document.documentElement.classList.contains('running')");
                    return a.ok && a.text == "true";
                },
                FAILURE_MS))
                << "\"Play again\" did not load the page again within " << FAILURE_MS << " ms; it says: " << s.status();
            ASSERT_NO_FATAL_FAILURE(p.first_picture(s)) << "\"Play again\" did not play again";
            if (p.still_at_first_picture)
                s.set_hidden(true); // the page played again stands still at its first picture, hidden
            s.end_with_escape();
        }
    }
}

// Every program the game builds, as the build's list names them, has its checks here.
TEST(WebPrograms, EveryProgramOfTheGameIsChecked)
{
    EXPECT_EQ(checked_program_names(), ARCADE_GAME_PROGRAMS);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, WebProgramTest, ::testing::ValuesIn(CHECKED_PROGRAMS),
                         [](const ::testing::TestParamInfo<CheckedProgram> &info) { return std::string(info.param.program); });

// How a game's rate is read: the counter's growth over the stretches of play; the typical time
// between pictures, the median, which the browser's occasional pauses do not move, for a game a
// tick paces, which works off the ticks of a late pass in one picture; or the median of its
// steadiest stretch, for a game whose every picture waits a fixed time from its own start, which
// never catches up on a pause: a busy machine can only hold it back, in bursts.
enum class ReadBy { COUNT, MEDIAN_PERIOD, STEADIEST_PERIOD };

// A game's pace: the program measured, the counter of Module.arcadeStats that its pace moves, the
// nominal rate of that counter a second, whether play starts only after the program's input, how
// long the counter stands still before play is taken to have ended, how its rate is read, and how
// much the counter grows for one tick at the most.
struct Pace {
    const char *game, *program, *counter;
    double rate;
    bool input_first;
    double still_s;
    ReadBy read_by;
    double per_tick;
};

// One row per game. Moon guard's play ends about 2 s after Enter when nobody defends the earth;
// the rock field's ticks stop for 3 s after each hit, about every second: their play is gathered
// from the stretches between.
const Pace PACES[] = {
    {"moonguard", "moonguard", "shown", 1000.0 / 20, true, 1, ReadBy::STEADIEST_PERIOD, 1}, // a 20 ms frame
    {"turret", "turret", "ticks", TIMER_UNITS / 33333, false, 4, ReadBy::COUNT, 1},         // LOGIC_PERIOD
    {"rockfield", "rockfield", "ticks", TIMER_UNITS / 33333, false, 4, ReadBy::COUNT, 1},   // TICK_PERIOD
    {"skirmish", "skirmish", "shown", 7 * TIMER_UNITS / 33333, false, 4, ReadBy::COUNT, 7}, // PASSES_PER_TICK a tick
    {"antcannon", "antcannon", "shown", TIMER_UNITS / 16666, false, 4, ReadBy::MEDIAN_PERIOD, 1}, // TICK_PERIOD
};

// The row of this test program's game.
const Pace *pace_of_this_game()
{
    for (const Pace &p : PACES)
        if (std::string(p.game) == CHECKED_PROGRAMS.front().game)
            return &p;
    return nullptr;
}

// A reading of a counter: the page's clock in seconds, and the count.
struct Reading {
    double t, count;
};

// Reads the counter and the page's clock in one turn of the page; false when it cannot.
bool read_counter(BrowserStart &s, const std::string &counter, Reading *r)
{
    const std::string json = s.evaluate("[performance.now(), Module.arcadeStats." + counter + "]");
    double ms;
    if (std::sscanf(json.c_str(), "[%lf,%lf]", &ms, &r->count) != 2)
        return false;
    r->t = ms / 1000;
    return true;
}

// The stretches of play among the readings: runs of readings whose count grew since the one
// before and grows until the one after, so that no reading taken while the counter stood still
// (before play, in a pause, after its end) is among them.
std::vector<std::vector<Reading>> stretches_of_play(const std::vector<Reading> &readings)
{
    std::vector<std::vector<Reading>> stretches(1);
    for (size_t i = 1; i + 1 < readings.size(); i++) {
        const bool moving = readings[i - 1].count < readings[i].count && readings[i].count < readings[i + 1].count;
        if (moving)
            stretches.back().push_back(readings[i]);
        else if (!stretches.back().empty())
            stretches.emplace_back();
    }
    stretches.erase(std::remove_if(stretches.begin(), stretches.end(), [](const auto &s) { return s.size() < 2; }),
                    stretches.end());
    return stretches;
}

// The seconds the stretches span.
double span_of(const std::vector<std::vector<Reading>> &stretches)
{
    double span = 0;
    for (const auto &s : stretches)
        span += s.back().t - s.front().t;
    return span;
}

// The least-squares slope of count against time with each stretch its own offset: the rate of the
// counter in play.
double pooled_rate(const std::vector<std::vector<Reading>> &stretches)
{
    double sxy = 0, sxx = 0;
    for (const auto &s : stretches) {
        double mt = 0, mc = 0;
        for (const Reading &r : s) {
            mt += r.t;
            mc += r.count;
        }
        mt /= s.size();
        mc /= s.size();
        for (const Reading &r : s) {
            sxy += (r.t - mt) * (r.count - mc);
            sxx += (r.t - mt) * (r.t - mt);
        }
    }
    return sxx > 0 ? sxy / sxx : 0;
}

// The milliseconds between the pictures the page's counters still keep the times of, in order.
std::vector<double> picture_periods(BrowserStart &s)
{
    const std::string json = s.evaluate(
        "(() => { const s = Module.arcadeStats, size = s.shownTimes.length, out = [];"
        " for (let n = Math.max(2, s.shown - size + 2); n <= s.shown; n++)"
        " out.push(s.shownTimes[(n - 1) % size] - s.shownTimes[(n - 2) % size]); return out; })()");
    std::vector<double> periods;
    const char *p = json.c_str();
    while (*p && *p != ']') {
        char *end;
        double ms = std::strtod(p + 1, &end);
        if (end == p + 1)
            break;
        periods.push_back(ms);
        p = end;
    }
    return periods;
}

// The median of some numbers (not empty).
double median_of(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The time between pictures of the steadiest stretch: the least median of PACE_WINDOW periods in a
// row of one start (of all of a start's periods where it has fewer). A game whose every frame is
// too long or too short shows so in every stretch.
double steadiest_period(const std::vector<std::vector<double>> &starts)
{
    double least = 0;
    for (const std::vector<double> &periods : starts) {
        const size_t window = std::min(periods.size(), PACE_WINDOW);
        for (size_t i = 0; window > 0 && i + window <= periods.size(); i++) {
            const double median = median_of({periods.begin() + i, periods.begin() + i + window});
            if (least == 0 || median < least)
                least = median;
        }
    }
    return least;
}

// Opens the program's page and brings it to play: its first picture, and its input where play
// starts only after it.
void start_play(BrowserStart &s, const Pace &pace)
{
    const CheckedProgram *p = checked(pace.program);
    ASSERT_NE(p, nullptr) << pace.program << " is not among the game's programs";
    p->prepare();
    ASSERT_NO_FATAL_FAILURE(s.launch());
    ASSERT_NO_FATAL_FAILURE(p->first_picture(s));
    if (pace.input_first) {
        ASSERT_NO_FATAL_FAILURE(p->one_input(s));
    }
}

// Each game runs at its nominal rate, measured in the engine over at least MEASURE_S seconds of play
// within 1% (a game at 0.99 or 1.01 of it fails), gathered from as many starts as its play takes
// (moon guard's play ends about 2 s after Enter when nobody defends the earth). The page's
// main-thread busy share over the same time is printed: a game that only waits must leave it idle.
TEST(WebPace, TheGameRunsAtItsRate)
{
    ASSERT_BRIDGE();
    const Pace *pace = pace_of_this_game();
    ASSERT_NE(pace, nullptr) << "no pace is known for " << CHECKED_PROGRAMS.front().game;
    std::vector<std::vector<Reading>> play;
    std::vector<std::vector<double>> periods; // ms between pictures of each start, where the pace is by the frame
    double clock_s = 0, busy_s = 0;
    int rounds = 0;
    while (span_of(play) < MEASURE_S && rounds++ < MOST_ROUNDS) {
        SCOPED_TRACE(std::string(pace->program) + ".html, start " + std::to_string(rounds) + " for its pace");
        BrowserStart s(*environment->bridge, pace->program);
        ASSERT_NO_FATAL_FAILURE(start_play(s, *pace));
        double c0 = 0, b0 = 0, c1 = 0, b1 = 0;
        const bool busy_known = s.busy(&c0, &b0); // Chromium's counters only
        std::vector<Reading> readings;
        const double began = now_s();
        const double wanted = MEASURE_S - span_of(play);
        Reading r;
        // Readings until this start has given the play still wanted, or its counter stood still
        // for good (the end of play), or it ran out of time.
        double moved_at = 0;
        while (seconds_since(began) < ROUND_MOST_S) {
            ASSERT_TRUE(read_counter(s, pace->counter, &r))
                << "Module.arcadeStats." << pace->counter << " cannot be read";
            if (readings.empty() || r.count != readings.back().count)
                moved_at = r.t;
            readings.push_back(r);
            int status;
            if (span_of(stretches_of_play(readings)) >= wanted || r.t - moved_at > pace->still_s || s.ended(&status))
                break;
            pause_ms(SAMPLE_MS);
        }
        if (busy_known && !s.busy(&c1, &b1))
            c1 = c0, b1 = b0;
        if (pace->read_by != ReadBy::COUNT) {
            periods.push_back(picture_periods(s));
        }
        clock_s += c1 - c0;
        busy_s += b1 - b0;
        for (auto &stretch : stretches_of_play(readings))
            play.push_back(stretch);
        int status;
        if (!s.ended(&status))
            s.end_with_escape();
    }
    const double counted = pooled_rate(play);
    std::vector<double> all_periods;
    for (const std::vector<double> &p : periods)
        all_periods.insert(all_periods.end(), p.begin(), p.end());
    ASSERT_TRUE(pace->read_by == ReadBy::COUNT || all_periods.size() >= 2) << "the times of the pictures cannot be read";
    double rate = counted;
    char how[160] = "";
    if (pace->read_by == ReadBy::MEDIAN_PERIOD) {
        rate = 1000 / median_of(all_periods);
        std::snprintf(how, sizeof how, ", from the median time between %zu pictures", all_periods.size());
    } else if (pace->read_by == ReadBy::STEADIEST_PERIOD) {
        rate = 1000 / steadiest_period(periods);
        std::snprintf(how, sizeof how, ", from the median period of the steadiest %zu pictures; of all %zu, %.1f ms",
                      PACE_WINDOW, all_periods.size(), median_of(all_periods));
    }
    std::printf("[%s] Module.arcadeStats.%s: %.3f a second (nominal %.3f, %+.2f%%%s) over %.1f s of play in %zu "
                "stretches from %d starts in %s; counted over the stretches %.3f a second (%+.2f%%); the page's "
                "main thread busy %.0f%% of %.1f s\n",
                pace->program, pace->counter, rate, pace->rate, 100 * (rate / pace->rate - 1),
                how, span_of(play), play.size(), rounds,
                environment->bridge->engine().c_str(), counted, 100 * (counted / pace->rate - 1), clock_s > 0 ? 100 * busy_s / clock_s : 0.0, clock_s);
    ASSERT_GE(span_of(play), MEASURE_S) << "only " << span_of(play) << " s of play (" << pace->counter
                                        << " growing) came in " << rounds << " starts";
    EXPECT_NEAR(rate, pace->rate, PACE_TOLERANCE * pace->rate)
        << pace->program << "'s " << pace->counter << " a second is off its nominal rate by more than 1%";
}

// While the tab is hidden the game stands still, and on its return it goes on at its rate, with
// no burst of the ticks it missed.
TEST(WebPace, HidingThePagePausesTheGame)
{
    ASSERT_BRIDGE();
    const Pace *pace = pace_of_this_game();
    ASSERT_NE(pace, nullptr) << "no pace is known for " << CHECKED_PROGRAMS.front().game;
    BrowserStart s(*environment->bridge, pace->program);
    ASSERT_NO_FATAL_FAILURE(start_play(s, *pace));
    Reading hidden, later;
    s.set_hidden(true);
    pause_ms(HIDE_SETTLE_MS);
    ASSERT_TRUE(read_counter(s, pace->counter, &hidden));
    pause_ms(HIDDEN_MS);
    ASSERT_TRUE(read_counter(s, pace->counter, &later));
    EXPECT_EQ(later.count, hidden.count) << pace->counter << " went on while the tab was hidden: "
                                         << later.count - hidden.count << " in " << later.t - hidden.t << " s";
    double grown = 0, elapsed_ms = 0;
    const std::string counted = s.ask("show-for " + std::to_string(RETURN_MS) + " " + pace->counter).text;
    ASSERT_EQ(std::sscanf(counted.c_str(), "[%lf,%lf]", &grown, &elapsed_ms), 2) << "the return was not measured";
    const double due = pace->rate * elapsed_ms / 1000;
    EXPECT_GE(grown, 1) << pace->counter << " did not go on in the " << elapsed_ms << " ms after the tab's return";
    EXPECT_LE(grown, due + RETURN_SLACK * pace->per_tick) << pace->counter << " grew by " << grown << " in the " << elapsed_ms
                                         << " ms after the tab's return, where " << due
                                         << " were due: a burst of the ticks missed while hidden";
    std::printf("[%s] hidden %.2f s: %s %+g while hidden; %g in the %.0f ms after the return (%.1f due)\n",
                pace->program, later.t - hidden.t, pace->counter, later.count - hidden.count, grown, elapsed_ms, due);
    int status;
    if (!s.ended(&status))
        s.end_with_escape();
    EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
}

// Idle: a program that waits for a key is measured this long on its waiting screen; it must leave
// the page's main thread busy less than this share of the time. A program that sleeps while it
// waits keeps it near 2%, one that spins (a loop of polls) at 50% and more.
const int IDLE_MS = 3000;
const double IDLE_MOST_BUSY = 0.20;

// The waiting screens measured: moon guard's title as it shows, and hidden.
struct IdleCase {
    const char *name;
    bool hidden;
};
const IdleCase IDLE_CASES[] = {{"its title", false}, {"its title in a hidden page", true}};

// Moon guard's title waits for Enter: its page sleeps meanwhile, leaving the main thread idle.
TEST(WebIdle, TheTitleLeavesThePageIdle)
{
    const CheckedProgram *p = checked("moonguard");
    if (!p) {
        GTEST_SKIP() << "this game has no title to wait on";
    }
    ASSERT_BRIDGE();
    p->prepare();
    for (const IdleCase &c : IDLE_CASES) {
        SCOPED_TRACE(c.name);
        BrowserStart s(*environment->bridge, p->program);
        ASSERT_NO_FATAL_FAILURE(s.launch());
        ASSERT_NO_FATAL_FAILURE(p->first_picture(s));
        if (c.hidden)
            s.set_hidden(true);
        double c0, b0, c1, b1;
        ASSERT_TRUE(s.busy(&c0, &b0)) << "the page's busy time cannot be read";
        pause_ms(IDLE_MS);
        ASSERT_TRUE(s.busy(&c1, &b1)) << "the page's busy time cannot be read";
        const double share = (b1 - b0) / (c1 - c0);
        std::printf("[%s] %s: the page's main thread busy %.1f%% of %.1f s\n", p->program, c.name, 100 * share,
                    c1 - c0);
        EXPECT_LT(share, IDLE_MOST_BUSY) << p->program << " on " << c.name << " kept the page's main thread busy "
                                         << std::lround(100 * share) << "% of " << std::lround(c1 - c0) << " s (at most "
                                         << std::lround(100 * IDLE_MOST_BUSY) << "%): it spins where it should sleep";
        if (c.hidden)
            s.set_hidden(false);
        s.end_with_escape();
    }
}

// The walled arena, standing still, ends at the player's death with exit status -1, which the
// page tells.
TEST(WebEnd, TheWalledArenaEndsWithStatusMinusOneAtThePlayersDeath)
{
    const CheckedProgram *p = checked("skirmish_r");
    if (!p) {
        GTEST_SKIP() << "this game has no walled arena";
    }
    ASSERT_BRIDGE();
    p->prepare();
    BrowserStart s(*environment->bridge, p->program);
    ASSERT_NO_FATAL_FAILURE(s.launch());
    ASSERT_NO_FATAL_FAILURE(p->first_picture(s));
    int status = 0;
    const bool over = wait_until([&] { return s.ended(&status); }, ARENA_DEATH_MS);
    ASSERT_TRUE(over) << "the player standing still did not die within " << ARENA_DEATH_MS / 1000
                      << " s; the page says: " << s.status();
    EXPECT_EQ(status, -1) << "the page says: " << s.status();
    EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
}

// True when the player's green shows below its disc: a shot of the player in flight.
bool shots_below_the_disc(const WindowShot &p)
{
    return p.count(PLAYER_GREEN, 0, BELOW_DISC_Y, p.w, p.h) > 0;
}

// The box of the player's green pixels.
struct GreenBox {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    bool operator==(const GreenBox &o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// Finds the player's green in a picture; x1 stays -1 when there is none.
GreenBox green_box_of(const WindowShot &p)
{
    GreenBox b;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            if (p.at(x, y) == PLAYER_GREEN) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// Waits until the page's counter has grown by n from now; false when it did not in time.
bool wait_for_count(BrowserStart &s, const std::string &counter, double n, int timeout_ms)
{
    Reading from, r;
    if (!read_counter(s, counter, &from))
        return false;
    return wait_until([&] { return read_counter(s, counter, &r) && r.count >= from.count + n; }, timeout_ms);
}

// Gives the canvas the focus again and ends the program with Escape.
void end_from_the_canvas(BrowserStart &s)
{
    s.evaluate(std::string(CANVAS) + ".focus()");
    int status;
    if (!s.ended(&status))
        s.end_with_escape();
    EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
}

// A way the page stops hearing the input held: what happens, and how it is made to happen.
struct InputLoss {
    const char *name;
    void (*lose)(BrowserStart &);
};

const InputLoss INPUT_LOSSES[] = {
    {"the window's blur", [](BrowserStart &s) { s.evaluate("window.dispatchEvent(new Event('blur'))"); }},
    {"the focus moving to the page's link", [](BrowserStart &s) { s.evaluate(std::string(BACK_LINK) + ".focus()"); }},
    {"the page hidden and shown again",
     [](BrowserStart &s) {
         s.set_hidden(true);
         s.set_hidden(false);
     }},
};

// A mouse button held over the arena when the page stops hearing it is let go: the shots it fired
// stop, while the real button is still held, and no new one comes for more than a shot's wait.
TEST(WebInput, AButtonHeldWhenThePageLosesTheInputIsLetGo)
{
    const CheckedProgram *p = checked("skirmish_r");
    if (!p) {
        GTEST_SKIP() << "this game has no walled arena";
    }
    ASSERT_BRIDGE();
    p->prepare();
    for (const InputLoss &loss : INPUT_LOSSES) {
        SCOPED_TRACE(std::string(p->program) + ".html, the left button held across " + loss.name);
        BrowserStart s(*environment->bridge, p->program);
        ASSERT_NO_FATAL_FAILURE(s.launch());
        ASSERT_NO_FATAL_FAILURE(p->first_picture(s));
        s.ask("pointer " + std::to_string(AIM_X) + " " + std::to_string(AIM_Y));
        s.ask("mouse down");
        const WindowShot firing = s.wait_for(shots_below_the_disc, INPUT_MS);
        ASSERT_TRUE(shots_below_the_disc(firing))
            << "the held left button never fired a shot (last picture in " << s.keep_picture(firing, "firing") << ")";
        loss.lose(s);
        // The shots in flight are gone after LEFT_PASSES; the button held would fire again every
        // 201 passes, each shot in sight for about 230: none may show in the pictures of the next
        // QUIET_PASSES.
        ASSERT_TRUE(wait_for_count(s, "shown", LEFT_PASSES, LET_GO_MS))
            << "the arena did not go on for " << LEFT_PASSES << " passes after " << loss.name;
        Reading from, r;
        ASSERT_TRUE(read_counter(s, "shown", &from));
        int pictures = 0, with_shots = 0;
        WindowShot seen;
        while (read_counter(s, "shown", &r) && r.count < from.count + QUIET_PASSES) {
            const WindowShot q = s.shot();
            pictures++;
            if (shots_below_the_disc(q)) {
                with_shots++;
                seen = q;
            }
        }
        EXPECT_EQ(with_shots, 0) << with_shots << " of " << pictures << " pictures in the " << QUIET_PASSES
                                 << " passes after " << loss.name << " showed a new shot: the program still sees the button held "
                                 << "(one in " << s.keep_picture(seen, "shot") << ")";
        EXPECT_GT(pictures, 1) << "too few pictures were read";
        s.ask("mouse up");
        end_from_the_canvas(s);
    }
}

// A way of firing in the walled arena without a mouse: the input it needs, what is done, and how it
// is let go.
struct FireWay {
    const char *name;
    InputMode input;
    int viewport_w, viewport_h;
    void (*fire)(BrowserStart &);
    void (*let_go)(BrowserStart &);
};

const FireWay FIRE_WAYS[] = {
    {"a finger held on the canvas below the disc", InputMode::touch, BrowserStart::PHONE_W, BrowserStart::PHONE_H,
     [](BrowserStart &s) { s.ask("finger down " + std::to_string(AIM_X) + " " + std::to_string(AIM_Y)); },
     [](BrowserStart &s) { s.ask("finger up"); }},
    {"the pad's right stick pushed down and its right trigger held", InputMode::pad, SMALL_VIEWPORT_W,
     SMALL_VIEWPORT_H,
     [](BrowserStart &s) {
         s.ask("pad axis " + std::to_string(PAD_RIGHT_STICK_Y) + " 1");
         s.ask("pad button " + std::to_string(PAD_RIGHT_TRIGGER) + " 1");
     },
     [](BrowserStart &s) {
         s.ask("pad button " + std::to_string(PAD_RIGHT_TRIGGER) + " 0");
         s.ask("pad axis " + std::to_string(PAD_RIGHT_STICK_Y) + " 0");
     }},
};

// The walled arena fires downwards, where a finger holds the canvas, or where the pad's right
// stick leads the pointer while its right trigger is held.
TEST(WebInput, AFingerOnTheArenaAndThePadsRightStickAndTriggerFireTowardTheAim)
{
    const CheckedProgram *p = checked("skirmish_r");
    if (!p) {
        GTEST_SKIP() << "this game has no walled arena";
    }
    ASSERT_BRIDGE();
    p->prepare();
    for (const FireWay &way : FIRE_WAYS) {
        SCOPED_TRACE(std::string(p->program) + ".html, " + way.name);
        BrowserStart s(*environment->bridge, p->program, way.viewport_w, way.viewport_h, way.input);
        ASSERT_NO_FATAL_FAILURE(s.launch());
        ASSERT_NO_FATAL_FAILURE(p->first_picture(s));
        way.fire(s);
        const WindowShot firing = s.wait_for(shots_below_the_disc, INPUT_MS);
        EXPECT_TRUE(shots_below_the_disc(firing))
            << way.name << " never fired a shot below the disc (last picture in " << s.keep_picture(firing, "fire")
            << ")";
        way.let_go(s);
        s.end_with_escape();
        EXPECT_EQ(s.console_errors(), "") << "the page logged errors";
    }
}

// A key let go while Meta is held, of which macOS tells nothing, is released with Meta: D held,
// then Meta pressed and released, and the disc stops.
TEST(WebInput, AKeyLetGoWhileMetaIsHeldIsReleasedWithMeta)
{
    const CheckedProgram *p = checked("skirmish");
    if (!p) {
        GTEST_SKIP() << "this game has no arena";
    }
    ASSERT_BRIDGE();
    p->prepare();
    BrowserStart s(*environment->bridge, p->program);
    ASSERT_NO_FATAL_FAILURE(s.launch());
    ASSERT_NO_FATAL_FAILURE(p->first_picture(s));
    s.ask("key down d");
    const auto moved = [](const WindowShot &q) { return green_box_of(q).x0 > DISC_MOVED_X0; };
    const WindowShot moving = s.wait_for(moved, INPUT_MS);
    ASSERT_TRUE(moved(moving)) << "D was not taken: the disc never moved right";
    s.ask("key down Meta");
    s.ask("key up Meta");
    // Two pictures STILL_PASSES apart with the disc at one place, short of the arena's edge.
    GreenBox at;
    const bool still = wait_until(
        [&] {
            at = green_box_of(s.shot());
            return wait_for_count(s, "shown", STILL_PASSES, LET_GO_MS) && at.x1 >= 0 && at.x1 < DISC_STOP_X1 &&
                   green_box_of(s.shot()) == at;
        },
        LET_GO_MS);
    s.ask("key up d");
    EXPECT_TRUE(still) << "the disc never stood still after Meta's release: the program still sees D held (the disc "
                       << (at.x1 < 0 ? "left the arena" : "was last at x " + std::to_string(at.x0)) << ")";
    end_from_the_canvas(s);
}

// The canvas has the keys from the start; Tab takes the focus on to the Fullscreen button, then to
// "Back to the list", where Enter asks for the list, and the game does not see that Enter: moon guard's title stays. Once
// the program has ended, the page's keys are the page's again: Tab and Enter take it to the list.
TEST(WebInput, TabReachesThePagesLinkWhoseEnterTheGameDoesNotSee)
{
    const CheckedProgram *p = checked("moonguard");
    if (!p) {
        GTEST_SKIP() << "this game has no title waiting for Enter";
    }
    ASSERT_BRIDGE();
    p->prepare();
    BrowserStart s(*environment->bridge, p->program);
    ASSERT_NO_FATAL_FAILURE(s.launch());
    ASSERT_NO_FATAL_FAILURE(p->first_picture(s));
    const WindowShot title = s.shot();
    ASSERT_EQ(s.evaluate("document.activeElement === " + std::string(CANVAS)), "true")
        << "the canvas did not have the focus once the program started";
    s.ask("hold index.html");
    s.ask("key down Tab");
    s.ask("key up Tab");
    ASSERT_EQ(s.evaluate("document.activeElement === " + std::string(FULLSCREEN_BUTTON)), "true")
        << "Tab from the canvas did not reach the Fullscreen button";
    s.ask("key down Tab");
    s.ask("key up Tab");
    ASSERT_EQ(s.evaluate("document.activeElement === " + std::string(BACK_LINK)), "true")
        << "Tab from the Fullscreen button did not reach \"Back to the list\"";
    s.ask("key down Enter");
    s.ask("key up Enter");
    const BridgeAnswer asked = s.ask("held");
    ASSERT_TRUE(asked.ok) << "Enter on \"Back to the list\" never asked for index.html";
    // The program ends with Escape from the canvas, having had every event before it: the title
    // must still be there.
    end_from_the_canvas(s);
    EXPECT_TRUE(s.shot().pixels == title.pixels) << "the game saw the Enter given to the link: it left its title";
    s.ask("release");
    s.ask("key down Tab");
    s.ask("key up Tab");
    ASSERT_EQ(s.evaluate("document.activeElement && document.activeElement.textContent"), "\"Back to the list\"")
        << "Tab from \"Play again\" after the end did not reach \"Back to the list\"";
    s.ask("key down Enter");
    s.ask("key up Enter");
    EXPECT_TRUE(s.ask("url index.html").ok) << "Enter on \"Back to the list\" after the end did not go to the list";
}

} // namespace
