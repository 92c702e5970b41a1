// The real-window test fixture and the shared expectations, reported through GoogleTest.
#include "window_fixture.h"

namespace {

const int WINDOW_W = 640, WINDOW_H = 480;
const int WINDOW_START_MS = 30000;
const int NO_DISPLAY_EXIT_MS = 20000;
const int LOST_DISPLAY_EXIT_MS = 5000;

} // namespace

// Stops a program the test left running.
GameWindowTest::~GameWindowTest()
{
    stop_program();
}

// Asks the last program to stop and reports one that had to be killed.
void GameWindowTest::stop_program()
{
    if (process_ && process_->stop() == StopOutcome::killed)
        ADD_FAILURE() << process_->path() << " was still running " << GameProcess::TERMINATION_MS
                      << " ms after a termination request, and was killed";
}

// Starts the program in the private server and waits for its window.
void GameWindowTest::launch(const std::string &path)
{
    stop_program();
    win = None;
    process_ = std::make_unique<GameProcess>(path, x.name());
    wait_until(
        [&] {
            win = find_window(x.display(), WINDOW_W, WINDOW_H, 0);
            return win != None || !process_->running();
        },
        WINDOW_START_MS);
    if (win == None && !process_->running())
        FAIL() << path << " ended before its window appeared; it wrote: " << process_->error_output();
    ASSERT_NE(win, None) << "no " << WINDOW_W << "x" << WINDOW_H << " window appeared for " << path << " within "
                         << WINDOW_START_MS << " ms";
}

// Starts the program, waits for its window and for input to settle.
void GameWindowTest::start(const std::string &path)
{
    launch(path);
    if (win != None)
        settle_input();
}

// Starts the program, then places the pointer in its window.
void GameWindowTest::start(const std::string &path, int pointer_x, int pointer_y)
{
    start(path);
    if (win != None)
        place_pointer(x.display(), win, pointer_x, pointer_y);
}

// Grabs the window until the picture passes the test.
WindowShot GameWindowTest::wait_for(const std::function<bool(const WindowShot &)> &ok, int timeout_ms)
{
    WindowShot shot;
    wait_until(
        [&] {
            shot = grab(x.display(), win);
            return shot.w == WINDOW_W && shot.h == WINDOW_H && ok(shot);
        },
        timeout_ms);
    return shot;
}

// Escape is held, not tapped, so that a program busy in a pause still sees it when it looks.
void GameWindowTest::end_with_escape(int timeout_ms)
{
    key_down(x.display(), XK_Escape);
    bool ended = game().wait_exit(timeout_ms);
    key_up(x.display(), XK_Escape);
    ASSERT_TRUE(ended) << "Escape did not end the program";
    EXPECT_TRUE(game().exited_normally()) << "the program did not end by itself";
    EXPECT_EQ(game().exit_code(), 0);
}

// Runs the program with no DISPLAY and checks its one-line report and its status.
void expect_startup_report_without_display(const std::string &path)
{
    SCOPED_TRACE(path);
    GameProcess game(path, "");
    ASSERT_TRUE(game.wait_exit(NO_DISPLAY_EXIT_MS)) << "the program kept running without a display";
    ASSERT_TRUE(game.exited_normally()) << "the program crashed without a display";
    EXPECT_EQ(game.exit_code(), 1);
    std::string err = game.error_output();
    EXPECT_EQ(err.rfind(program_name(path) + ": ", 0), 0u) << err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not exactly one line: " << err;
}

// Sends the signal and expects the program to end by itself, with 128 plus the signal's number,
// and to leave no shared-memory segment behind.
void expect_clean_end_on_signal(GameProcess &game, int signal_number, int timeout_ms)
{
    SCOPED_TRACE("signal " + std::to_string(signal_number));
    game.send_signal(signal_number);
    ASSERT_TRUE(game.wait_exit(timeout_ms))
        << "the program still ran " << timeout_ms << " ms after the termination request";
    ASSERT_FALSE(game.signalled()) << "the program died of signal " << game.term_signal()
                                   << " instead of ending: " << game.error_output();
    EXPECT_EQ(game.exit_code(), 128 + signal_number);
    EXPECT_EQ(shared_memory_segments_of(game.pid()), 0)
        << "the program left its window's shared memory behind";
}

// Kills the X server under the running program and expects it to end with one line naming the lost
// display and status 1, neither crashing nor hanging.
void expect_clean_end_on_lost_display(PrivateX &x, GameProcess &game, const std::string &name)
{
    x.kill_server();
    ASSERT_TRUE(game.wait_exit(LOST_DISPLAY_EXIT_MS))
        << "the program still ran " << LOST_DISPLAY_EXIT_MS << " ms after its display went away";
    ASSERT_FALSE(game.signalled()) << "the program died of signal " << game.term_signal()
                                   << " when its display went away: " << game.error_output();
    EXPECT_EQ(game.exit_code(), 1);
    EXPECT_EQ(game.error_output(), name + ": lost the connection to the display\n");
}
