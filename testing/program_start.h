#pragma once
// One start of a program under test, as the checks of its first picture and its one input see it:
// its 640x480 picture waited for, keys held and the pointer placed over it, and its end on Escape;
// with the time each step took. A Windows program under Wine (WineStart) and a page in a browser
// (BrowserStart) are started so.

// gtest comes before the X headers, whose macros None and Bool would break it.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "window_shot.h"

// The program's picture's size.
const int WINDOW_W = 640, WINDOW_H = 480;

// A test of a picture.
using PictureTest = std::function<bool(const WindowShot &)>;

// How long one start's steps took, in seconds: from the launch to the window (or page), from that
// to its first picture, from that to the input's effect, and from Escape pressed to the end.
struct StartTimes {
    double window = 0, first_picture = 0, input = 0, end = 0;
};

// A started program that shows a 640x480 picture and takes keys and the pointer.
class ProgramStart {
public:
    virtual ~ProgramStart() = default;

    // Reads the picture until it passes ok, the program ends (a failure that tells how) or time
    // runs out; returns the last picture.
    virtual WindowShot wait_for(const PictureTest &ok, int timeout_ms) = 0;
    // Holds the keys down (pressed in this order, and again as a keyboard repeats) until the picture
    // passes ok or time runs out, then lets them go; returns the last picture.
    virtual WindowShot hold_keys_until(std::initializer_list<KeySym> keys, const PictureTest &ok, int timeout_ms) = 0;
    // As hold_keys_until, but where the program can be stood still (a hidden page sleeps with its
    // clock stopped) the keys are pressed while it stands, so that its first steps after take them
    // however long the keys took to come; elsewhere it is hold_keys_until.
    virtual WindowShot hold_keys_from_a_standstill_until(std::initializer_list<KeySym> keys, const PictureTest &ok,
                                                         int timeout_ms)
    {
        return hold_keys_until(keys, ok, timeout_ms);
    }
    // Leads the pointer out of the picture and in again to (x, y), in the game's coordinates.
    virtual void place_pointer(int x, int y) = 0;
    // Leads the pointer in to (x, y) and stirs it there until the picture passes ok or time runs
    // out; returns the last picture.
    virtual WindowShot move_pointer_until(int x, int y, const PictureTest &ok, int timeout_ms) = 0;
    // Has the picture painted again, as when a window is uncovered.
    virtual void expose() = 0;
    // Holds Escape until the program ends, and expects it to end by itself with status 0 within a
    // few seconds.
    virtual void end_with_escape() = 0;
    // Writes the picture to a file named after the program and what it shows, for a look at a
    // failure; returns the file's name.
    virtual std::string keep_picture(const WindowShot &shot, const std::string &what) const = 0;

    // Notes that the first picture was seen, and the input's effect, for the step times.
    void first_picture_seen();
    void input_seen();
    // The step times so far.
    const StartTimes &times() const { return times_; }

protected:
    // Notes the moment of the launch, that the window (or page) is there, and the time from Escape
    // pressed to the end.
    void launched();
    void window_seen();
    void ended_after(double seconds) { times_.end = seconds; }

private:
    double launched_ = 0, window_at_ = 0, first_picture_at_ = 0;
    StartTimes times_;
};

// The number of starts of each program that the environment variable asks for, or `otherwise`
// when it is unset or not a positive number.
int starts_asked(const char *variable, int otherwise);

// The average and the largest of some seconds, printed as "a (most b)"; "-" for none.
std::string spread(const std::vector<double> &seconds);

// The failures the running test has had so far.
int failures_so_far();

// How a picture differs from a reference of the same size: the number of pixels that differ, and
// the first of them; empty when none does.
std::string difference(const WindowShot &shot, const WindowShot &reference);
