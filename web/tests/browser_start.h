#pragma once
// One start of a program's page in a browser engine, through the bridge: the page opened from the
// local server, its canvas's pixels read, keys held and the pointer placed over the canvas, and its
// end on Escape, which the page tells in words with the exit status. The keys come from the
// keyboard, from fingers on the page's on-screen controls, or from a gamepad.

#include "program_start.h"

#include <string>
#include <vector>

#include "browser_bridge.h"
#include "game_checks.h"

// A way the page is made to fail, or none: no WebAssembly, its file not loaded, the canvas's
// context not had at the program's start, no picture put on the canvas.
enum class PageFault { none, no_webassembly, wasm_aborted, context_broken, pictures_broken };

// Where the keys come from: the keyboard; fingers on the on-screen controls of a phone's page
// (and on the canvas, where the page makes a touch there move the pointer); the buttons of a
// scripted gamepad that stand for the controls; or that pad's left stick for the directions (one
// on each of its axes, the others by their buttons).
enum class InputMode { keyboard, touch, pad, stick };

// A program's page opened in a fresh page of the bridge's browser.
class BrowserStart : public ProgramStart {
public:
    // Remembers the program and the browser's viewport in CSS pixels; open it with launch().
    BrowserStart(BrowserBridge &bridge, const std::string &program, int viewport_w = VIEWPORT_W,
                 int viewport_h = VIEWPORT_H, InputMode input = InputMode::keyboard);
    // Closes the page.
    ~BrowserStart() override;
    BrowserStart(const BrowserStart &) = delete;
    BrowserStart &operator=(const BrowserStart &) = delete;

    // Opens <program>.html from the local server, made to fail as asked, and waits until its
    // document is parsed; a fatal failure says why it did not load. Asked, the page hides itself
    // right after its first picture, so that its program stands still there until the first input
    // (or Escape) shows it again.
    void launch(PageFault fault = PageFault::none, bool still_at_first_picture = false);
    // Opens the site's list instead, clicks the program's link there (the first that the CSS
    // selector picks among the list's links to <program>.html) and waits until the program's page
    // is the one shown; as launch() otherwise.
    void launch_from_the_list(const std::string &link, bool still_at_first_picture = false);

    WindowShot wait_for(const PictureTest &ok, int timeout_ms) override;
    WindowShot hold_keys_until(std::initializer_list<KeySym> keys, const PictureTest &ok, int timeout_ms) override;
    // Hides the page, presses the keys, shows it again and holds them on.
    WindowShot hold_keys_from_a_standstill_until(std::initializer_list<KeySym> keys, const PictureTest &ok,
                                                 int timeout_ms) override;
    void place_pointer(int x, int y) override;
    WindowShot move_pointer_until(int x, int y, const PictureTest &ok, int timeout_ms) override;
    void expose() override;
    void end_with_escape() override;
    // Also tells what the page says, after the picture's file name.
    std::string keep_picture(const WindowShot &shot, const std::string &what) const override;

    // The canvas's pixels now; empty when they cannot be read.
    WindowShot shot();
    // The page's text outside the canvas, on one line.
    std::string status();
    // The console's errors so far, or "".
    std::string console_errors();
    // The expression's value in the page, as JSON; a failure (non-fatal) gives "".
    std::string evaluate(const std::string &expression);
    // The page's clock and its main-thread busy time so far, in seconds; false when the engine
    // cannot tell (only Chromium can).
    bool busy(double *clock_s, double *task_s);
    // Tells the page the tab is hidden, or shown again.
    void set_hidden(bool hidden);
    // Shows the page again when it is hidden: before any input.
    void show_if_hidden();
    // The status after the page told the program's end, with that status; false while it has not.
    bool ended(int *status);
    // The canvas's CSS scale: its shown width over its own (0 when it cannot be read).
    double canvas_scale();
    // From now on the keys are pressed as a player finds them, by the controls that stand for them:
    // a finger on the shown control of its label, the pad's part (the stick's direction where
    // asked), whatever key the page gives them. Keys the controls do not name go as before.
    void use_controls(const std::vector<ControlCheck> &controls);
    // A command to the bridge for this page, failing the test (non-fatally) when it is not carried out.
    BridgeAnswer ask(const std::string &command);

    // The browser's viewport by default: the canvas fits at scale 1.
    static const int VIEWPORT_W = 800, VIEWPORT_H = 600;
    // A phone held sideways.
    static const int PHONE_W = 844, PHONE_H = 390;

    // The key's KeyboardEvent.code, from its X key symbol.
    static std::string key_code(KeySym key);

private:
    // The key's name in Playwright, from its X key symbol.
    static std::string key_name(KeySym key);
    // Presses or lets go of the key as the input mode does: on the keyboard, by a finger on its
    // control, or by its button on the pad.
    void press(KeySym key, bool down);
    // Presses or lets go of the pad's part (up, down, left, right, a, back) for the key: the left
    // stick for a direction when asked and its axis is free, else the part's button.
    void press_pad_part(KeySym key, const std::string &part, bool down);
    // True when a touch on the canvas moves the pointer (the page's data-canvas-touch "point").
    bool touch_points();
    // Lifts the finger on the canvas, if one is down.
    void lift_canvas_finger();

    BrowserBridge &bridge_;
    std::string program_;
    int viewport_w_, viewport_h_;
    bool open_ = false;
    bool hidden_ = false; // as this start last told the page, or hid itself
    bool end_reported_ = false; // an end while a picture was awaited is told once
    InputMode input_;
    int touch_points_ = -1;          // touch_points() once read: 1 or 0, -1 before
    bool canvas_finger_ = false;     // a finger is down on the canvas
    std::vector<ControlCheck> controls_; // the controls that press the keys, when asked
    KeySym stick_holder_[2] = {0, 0};    // the key holding the left stick's x and y axes, or 0
};
