// The harness's own pieces: the rate fits, the comparisons with a reference picture, the reference
// drawn headlessly, the program's name, the termination requests, the clock's waits, a child
// program's end, and the time limit on the exchanges with a private X server that stops answering.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "game_process.h"
#include "rate_fit.h"
#include "reference_picture.h"
#include "synthetic_input.h"
#include "test_clock.h"
#include "window_pixels.h"
#include "x_answer.h"
#include "x_server.h"

namespace {

const Rgb BLACK{0, 0, 0};
const Rgb WHITE{255, 255, 255};
const Rgb RED{255, 0, 0};

// A w by h picture of one colour.
WindowShot plain(int w, int h, Rgb colour)
{
    WindowShot s;
    s.w = w;
    s.h = h;
    s.pixels.assign(static_cast<size_t>(w) * h, colour);
    return s;
}

// Sets one pixel of a picture.
void set(WindowShot &s, int x, int y, Rgb colour)
{
    s.pixels[static_cast<size_t>(y) * s.w + x] = colour;
}

TEST(RateFit, LeastSquaresSlopeOfPointsScatteredEvenlyAboutALine)
{
    // y = 3x + 1, pushed up and down by the same amounts at mirrored places.
    const std::vector<double> x{0, 1, 2, 3, 4};
    const std::vector<double> y{1 + 0.5, 4 - 0.5, 7, 10 - 0.5, 13 + 0.5};
    EXPECT_DOUBLE_EQ(least_squares_slope(x, y), 3);
    EXPECT_DOUBLE_EQ(least_squares_slope(y, x), 30.0 / 91); // x against y: not the inverse
}

TEST(RateFit, UpperEdgeTakesTheLeastLateReadingOfEachOuterThird)
{
    // Readings of y = 2x that fall behind by these lags; the middle third must not count.
    const std::vector<double> lag{3, 0.5, 2, -9, -9, -9, 4, 1, 0.25};
    std::vector<double> x, y;
    for (size_t i = 0; i < lag.size(); i++) {
        x.push_back(static_cast<double>(i));
        y.push_back(2.0 * i - lag[i]);
    }
    const EdgeReadings edge = upper_edge(x, y, 2);
    EXPECT_EQ(edge.early, 1u);
    EXPECT_EQ(edge.late, 8u);
    EXPECT_DOUBLE_EQ(upper_edge_slope(x, y, 2), (y[8] - y[1]) / (8 - 1));
}

TEST(RateFit, UpperEdgeTakesTheFirstOfEqualReadings)
{
    const std::vector<double> x{0, 1, 2, 3, 4, 5};
    const std::vector<double> y{0, 1, 2, 3, 4, 5};
    const EdgeReadings edge = upper_edge(x, y, 1);
    EXPECT_EQ(edge.early, 0u);
    EXPECT_EQ(edge.late, 4u);
}

TEST(ReferencePicture, ShowsAtComparesEveryPixelOfTheRectangle)
{
    WindowShot shot = plain(6, 5, BLACK);
    WindowShot ref = plain(2, 2, BLACK);
    set(ref, 1, 1, RED);
    set(shot, 4, 3, RED);
    EXPECT_TRUE(shows_at(shot, 3, 2, ref));
    EXPECT_FALSE(shows_at(shot, 2, 2, ref));
    for (Rgb off : {Rgb{1, 0, 0}, Rgb{0, 1, 0}, Rgb{0, 0, 1}}) {
        set(shot, 3, 2, off);
        EXPECT_FALSE(shows_at(shot, 3, 2, ref)) << "one channel off by one: " << off;
    }
}

TEST(ReferencePicture, SamePixelsOfColourLooksAtThatColourAlone)
{
    WindowShot shot = plain(6, 5, BLACK);
    WindowShot ref = plain(3, 2, BLACK);
    set(ref, 0, 1, WHITE);
    set(shot, 2, 4, WHITE);
    set(shot, 3, 3, RED); // another colour does not count
    EXPECT_TRUE(same_pixels_of_colour(shot, 2, 3, ref, WHITE));
    set(shot, 4, 3, WHITE); // a white pixel too many
    EXPECT_FALSE(same_pixels_of_colour(shot, 2, 3, ref, WHITE));
    set(shot, 4, 3, BLACK);
    set(shot, 2, 4, BLACK); // a white pixel missing
    EXPECT_FALSE(same_pixels_of_colour(shot, 2, 3, ref, WHITE));
}

// A picture too small for the rectangle (a window that has gone gives an empty one) shows nothing.
TEST(ReferencePicture, ARectangleBeyondThePictureIsNotShown)
{
    const WindowShot ref = plain(2, 2, BLACK);
    const WindowShot shot = plain(6, 5, BLACK);
    for (const auto &[x, y] : {std::pair{5, 0}, std::pair{0, 4}, std::pair{-1, 0}, std::pair{0, -1}}) {
        EXPECT_FALSE(shows_at(shot, x, y, ref)) << "at (" << x << ", " << y << ")";
        EXPECT_FALSE(same_pixels_of_colour(shot, x, y, ref, WHITE)) << "at (" << x << ", " << y << ")";
    }
    EXPECT_TRUE(shows_at(shot, 4, 3, ref));
    EXPECT_FALSE(shows_at(WindowShot{}, 0, 0, ref));
    EXPECT_FALSE(same_pixels_of_colour(WindowShot{}, 0, 0, ref, WHITE));
}

TEST(ReferencePicture, CoversPixelsOfColourAllowsMoreButNotFewerAndNotNone)
{
    WindowShot shot = plain(4, 4, BLACK);
    WindowShot ref = plain(4, 4, BLACK);
    EXPECT_FALSE(covers_pixels_of_colour(shot, ref, WHITE)) << "a reference without the colour";
    set(ref, 1, 2, WHITE);
    set(ref, 3, 0, WHITE);
    set(shot, 1, 2, WHITE);
    EXPECT_FALSE(covers_pixels_of_colour(shot, ref, WHITE));
    set(shot, 3, 0, WHITE);
    set(shot, 0, 0, WHITE);
    EXPECT_TRUE(covers_pixels_of_colour(shot, ref, WHITE));
}

TEST(ReferencePicture, DrawnHeadlesslyReadsTheDrawingBackAtItsDepth)
{
    for (int depth : {16, 32}) {
        SCOPED_TRACE(depth);
        WindowShot p = drawn_headlessly(7, 5, depth, [](BITMAP *b) { putpixel(b, 6, 4, makecol(255, 255, 255)); });
        ASSERT_EQ(p.w, 7);
        ASSERT_EQ(p.h, 5);
        EXPECT_EQ(p.at(6, 4), WHITE);
        EXPECT_EQ(p.count(BLACK), 7 * 5 - 1) << "the rest is cleared to black";
    }
}

TEST(GameProcessNames, ProgramNameIsTheFileNameWithoutItsFolders)
{
    EXPECT_EQ(program_name("/build/moonguard/moonguard_r"), "moonguard_r");
    EXPECT_EQ(program_name("turret"), "turret");
}

TEST(GameProcessNames, TheThreeTerminationRequestsAndTheirStatuses)
{
    const int numbers[] = {SIGINT, SIGTERM, SIGHUP};
    const char *names[] = {"SIGINT", "SIGTERM", "SIGHUP"};
    const int statuses[] = {130, 143, 129};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(TERMINATION_SIGNALS[i].number, numbers[i]);
        EXPECT_STREQ(TERMINATION_SIGNALS[i].name, names[i]);
        EXPECT_EQ(TERMINATION_SIGNALS[i].status, statuses[i]);
    }
}

TEST(TestClock, WaitUntilReturnsAtOnceWhenTheConditionHoldsAndAfterTheTimeWhenItNeverDoes)
{
    const double start = now_s();
    EXPECT_TRUE(wait_until([] { return true; }, 10000));
    EXPECT_LT(seconds_since(start), 5.0);
    int polls = 0;
    const double again = now_ms();
    EXPECT_FALSE(wait_until([&] { return ++polls < 0; }, 100));
    EXPECT_GE(now_ms() - again, 100);
    EXPECT_GE(polls, 2);
}

TEST(GameProcessEnd, AProgramThatEndsByItselfAndOneStoppedByARequest)
{
    GameProcess done("/bin/false", "");
    ASSERT_TRUE(done.wait_exit(10000)) << "false never ended";
    EXPECT_TRUE(done.exited_normally());
    EXPECT_EQ(done.exit_code(), 1);
    EXPECT_EQ(done.stop(), StopOutcome::already_ended);

    GameProcess endless("/usr/bin/yes", "");
    EXPECT_TRUE(endless.running());
    EXPECT_EQ(endless.stop(), StopOutcome::ended_on_request);
    EXPECT_TRUE(endless.signalled());
    EXPECT_EQ(endless.term_signal(), SIGTERM);
}

// A child's handler of SIGTERM, which ends it as a program's own handler would.
extern "C" void end_on_request(int)
{
    _exit(0);
}

// Waits for good, ending in its handler when SIGTERM comes, or ignoring it. (A stopped child with
// no handler would be ended by the kernel alone; one with a handler must be continued first.)
[[noreturn]] void wait_for_good(bool ignore_termination)
{
    signal(SIGTERM, ignore_termination ? SIG_IGN : end_on_request);
    for (;;)
        pause();
}

TEST(ChildEnd, ASignalEndsAChildEvenAStoppedOneAndAChildThatIgnoresItIsKilledInTime)
{
    const int grace_ms = 300;
    const struct {
        bool ignores_termination, stopped, ends_on_request;
        const char *what;
    } cases[] = {
        {false, false, true, "a child that ends on the request"},
        {false, true, true, "a stopped child"},
        {true, false, false, "a child that ignores the request"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = start_child(-1, [&] { wait_for_good(c.ignores_termination); });
        ASSERT_GT(pid, 0);
        pause_ms(100); // lets the child set its signal up before the request
        if (c.stopped)
            kill(pid, SIGSTOP);
        const double start = now_ms();
        EXPECT_EQ(end_child(pid, SIGTERM, grace_ms), c.ends_on_request);
        EXPECT_LT(now_ms() - start, 3 * grace_ms + 1000) << "the end took longer than its bound";
        int status;
        EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1) << "the child was not reaped";
    }
}

// Sets a short time limit on the X server's answers for one test.
class ShortAnswerLimit : public ::testing::Test {
protected:
    static constexpr int LIMIT_MS = 300;
    void SetUp() override { set_x_answer_ms(LIMIT_MS); }
    void TearDown() override { set_x_answer_ms(X_ANSWER_MS); }
};

// Each exchange of the harness with a private server stopped under it ends within its limit,
// throwing a message that names the answer that never came; the server is still ended in time.
TEST_F(ShortAnswerLimit, AServerThatStopsAnsweringEndsEachExchangeWithinItsLimit)
{
    const struct {
        const char *answer;
        std::function<void(Display *, Window)> exchange;
    } cases[] = {
        {"its list of top-level windows", [](Display *d, Window) { find_window(d, 640, 480, 0); }},
        {"the size of the program's window", [](Display *d, Window w) { grab(d, w); }},
        {"the pixels of the program's window", [](Display *d, Window w) { grab_area(d, w, 0, 0, 4, 4); }},
        {"the place of the program's window", [](Display *d, Window w) { move_pointer(d, w, 1, 1); }},
        {"its key codes", [](Display *d, Window) { send_key(d, XK_Escape, true); }},
        {"the receipt of a button press", [](Display *d, Window) { mouse_button(d, 1, true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        double stopped_at = 0;
        {
            PrivateX x;
            Display *dpy = x.display();
            const Window root = DefaultRootWindow(dpy);
            ASSERT_EQ(grab_area(dpy, root, 0, 0, 4, 4).w, 4) << "the server answers before it is stopped";
            ASSERT_EQ(kill(x.server_pid(), SIGSTOP), 0);
            double start = now_ms();
            std::string message;
            try {
                c.exchange(dpy, root);
            } catch (const std::runtime_error &e) {
                message = e.what();
            }
            EXPECT_LT(now_ms() - start, LIMIT_MS + 2000) << "the exchange outlasted its limit";
            EXPECT_EQ(message, "the X server " + x.name() + " did not answer within 300 ms when asked for " + c.answer +
                                   " (the test's connection to it was cut)");
            start = now_ms();
            EXPECT_THROW(grab_area(dpy, root, 0, 0, 4, 4), std::runtime_error) << "an exchange after the cut";
            EXPECT_LT(now_ms() - start, LIMIT_MS) << "an exchange after the cut waited";
            stopped_at = now_ms();
        }
        EXPECT_LT(now_ms() - stopped_at, 3000) << "the stopped server took too long to end";
    }
}

} // namespace
