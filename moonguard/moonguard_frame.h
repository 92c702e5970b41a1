#pragma once
// The moon-guard frame: the title screen, the paced play loop and the game-over screen, driven
// through the calls the program gives (keys, clock, screen), so that the whole run can also be
// played without a window.

#include <chrono>
#include <functional>

struct BITMAP;

const std::chrono::milliseconds FRAME_TIME(20);

using frame_clock = std::chrono::steady_clock;

// What the frame asks of the world around it.
struct moonguard_calls {
    std::function<void()> read_keys;                // brings Allegro's key array up to date
    std::function<frame_clock::time_point()> now;   // the monotonic clock of the frame wait
    std::function<bool()> end_requested;            // true once a termination request came
    std::function<void(BITMAP *)> show;             // copies a finished play frame to the display
    std::function<void(frame_clock::duration)> idle; // spends what the platform must of the time left to wait
};

// Where a run ended.
enum class game_end { title, play, game_over };

// Waits, polling the clock, until FRAME_TIME has passed since start; before each poll it hands the
// time still to wait to idle (which returns at once where the wait spins). A frame that already
// took longer returns at once.
void wait_frame_end(frame_clock::time_point start, const std::function<frame_clock::time_point()> &now,
                    const std::function<void(frame_clock::duration)> &idle);

// Writes the title on the display and reads the keys until Enter or Escape is held or a
// termination request came; true when play is to begin.
bool title_screen(BITMAP *display, const moonguard_calls &calls);

// Runs play frames, each on freshly read keys, until Escape or a termination request (false) or
// until a meteor reached the earth (true), after that last frame was shown.
bool play_frames(BITMAP *buffer, const moonguard_calls &calls);

// Writes the game-over lines over the last frame on the display and reads the keys until Escape
// is held or a termination request came.
void game_over_screen(BITMAP *display, const moonguard_calls &calls);

// Runs the title, play and game-over screens in turn; returns the screen the run ended on.
game_end run_frames(BITMAP *buffer, BITMAP *display, const moonguard_calls &calls);
