#pragma once
// One start of a Windows program under Wine: its window found, its pictures waited for, keys held
// and the pointer placed over it, and its end on Escape; with the time each step took.

// gtest comes before the X headers, whose macros None and Bool would break it.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "game_process.h"
#include "program_start.h"
#include "synthetic_input.h"
#include "window_pixels.h"
#include "wine_session.h"

// Where a started program's memory lies: where Wine puts it (below 4 GB in Wine 8), or above 4 GB,
// where 64-bit Windows 10 and 11 put it (the program is started through above_4gb.exe).
enum class Memory { as_wine_gives, above_4gb };

// A Windows program started under Wine in the session's X server.
class WineStart : public ProgramStart {
public:
    // Remembers the program (its game folder and name) and where its memory is to lie; start it
    // with launch().
    WineStart(WineSession &session, const std::string &game, const std::string &program,
              Memory memory = Memory::as_wine_gives);
    // Stops the program if it still runs, failing the test when it had to be killed.
    ~WineStart() override;
    WineStart(const WineStart &) = delete;
    WineStart &operator=(const WineStart &) = delete;

    // Starts the program and waits for its 640x480 window; a fatal failure names what came instead:
    // the program's end, a window of another size (a start minimised), or nothing.
    void launch();
    // Grabs the window until the picture passes ok, the program ends (a failure that tells how)
    // or time runs out; returns the last picture.
    WindowShot wait_for(const PictureTest &ok, int timeout_ms) override;
    // Holds the keys down (pressed in this order, and again as a keyboard repeats) until the window
    // shows a picture that passes ok or time runs out, then lets them go; returns the last picture.
    WindowShot hold_keys_until(std::initializer_list<KeySym> keys, const PictureTest &ok, int timeout_ms) override;
    // Leads the pointer out of the window and in again to (x, y), in window coordinates.
    void place_pointer(int x, int y) override;
    // Leads the pointer in to (x, y), then stirs it there (a pixel aside and back, as a hand on a
    // mouse does) until the window shows a picture that passes ok or time runs out; returns the
    // last picture. Wine 10 can leave a program's reading of the pointer one motion behind, and a
    // single motion into the window may then never be seen.
    WindowShot move_pointer_until(int x, int y, const PictureTest &ok, int timeout_ms) override;
    // Has the window painted again, as when it is uncovered.
    void expose() override;
    // Holds Escape with the pointer over the window until the program ends, and expects it to end by
    // itself with status 0 within a few seconds.
    void end_with_escape() override;

    // The private display, and the program's window after launch().
    Display *display() const { return session_.x().display(); }
    Window window() const { return win_; }
    // The running program; only after launch().
    GameProcess &process() { return *process_; }
    // The program's file, and its name as its window's class gives it ("moonguard.exe").
    const std::string &file() const { return file_; }
    // Writes the picture to a file named after the program and what it shows, for a look at a
    // failure; returns the file's name.
    std::string keep_picture(const WindowShot &shot, const std::string &what) const override;
    // True when launch() found the program stalled in its start-up.
    bool stalled() const { return stalled_; }

private:
    // Marks the window as a window manager does once it shows it (WM_STATE normal).
    void mark_window_shown();
    // The program's top-level windows of any size, described for a failure message.
    std::string other_windows() const;
    // True when the program's only window is the one Allegro makes before the graphics mode.
    bool stalled_in_start_up() const;

    WineSession &session_;
    std::string file_, class_name_;
    Memory memory_;
    std::unique_ptr<GameProcess> process_;
    Window win_ = 0;
    bool stalled_ = false;
    bool end_reported_ = false; // an end while a picture was awaited is told once
};
