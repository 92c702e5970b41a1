// Keys, pointer moves and button presses sent through XTest, and the close message sent as a
// window manager sends it.
#include "synthetic_input.h"

#include <X11/extensions/XTest.h>

#include "test_clock.h"
#include "window_pixels.h"
#include "x_answer.h"

namespace {

const int SETTLE_MS = 700;
const int EVENT_GAP_MS = 120;

// Makes sure the server has every request sent so far: waits for its answer to a round trip.
void flush(Display *dpy, const char *what)
{
    x_answer(dpy, what, [&] { return XSync(dpy, False); });
}

} // namespace

// Sends one key event.
void send_key(Display *dpy, KeySym sym, bool down)
{
    const KeyCode code = x_answer(dpy, "its key codes", [&] { return XKeysymToKeycode(dpy, sym); });
    XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
    flush(dpy, down ? "the receipt of a key press" : "the receipt of a key release");
}

// Presses a key.
void key_down(Display *dpy, KeySym sym)
{
    send_key(dpy, sym, true);
    pause_ms(EVENT_GAP_MS);
}

// Releases a key.
void key_up(Display *dpy, KeySym sym)
{
    send_key(dpy, sym, false);
    pause_ms(EVENT_GAP_MS);
}

// Presses a key, holds it, and releases it.
void key_tap(Display *dpy, KeySym sym, int hold_ms)
{
    send_key(dpy, sym, true);
    pause_ms(hold_ms);
    key_up(dpy, sym);
}

// Moves the pointer off the window, then onto the given place inside it.
void place_pointer(Display *dpy, Window win, int x, int y)
{
    int screen_w = DisplayWidth(dpy, DefaultScreen(dpy));
    int screen_h = DisplayHeight(dpy, DefaultScreen(dpy));
    XTestFakeMotionEvent(dpy, -1, screen_w - 1, screen_h - 1, CurrentTime);
    flush(dpy, "the receipt of a pointer move");
    pause_ms(EVENT_GAP_MS);
    move_pointer(dpy, win, x, y);
    pause_ms(EVENT_GAP_MS);
}

// Moves the pointer to the place in the window.
void move_pointer(Display *dpy, Window win, int x, int y)
{
    int ox, oy;
    window_origin(dpy, win, &ox, &oy);
    XTestFakeMotionEvent(dpy, -1, ox + x, oy + y, CurrentTime);
    flush(dpy, "the receipt of a pointer move");
}

// Presses or releases a mouse button.
void mouse_button(Display *dpy, int button, bool down)
{
    XTestFakeButtonEvent(dpy, static_cast<unsigned int>(button), down ? True : False, CurrentTime);
    flush(dpy, down ? "the receipt of a button press" : "the receipt of a button release");
    pause_ms(EVENT_GAP_MS);
}

// Sends WM_DELETE_WINDOW through WM_PROTOCOLS, as a window manager does for the close button.
void press_close_button(Display *dpy, Window win)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = x_answer(dpy, "the number of the atom WM_PROTOCOLS",
                                       [&] { return XInternAtom(dpy, "WM_PROTOCOLS", False); });
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(x_answer(dpy, "the number of the atom WM_DELETE_WINDOW",
                                                      [&] { return XInternAtom(dpy, "WM_DELETE_WINDOW", False); }));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, win, False, NoEventMask, &ev);
    flush(dpy, "the receipt of the close message");
}

// Waits the time after a window appears during which input may be missed.
void settle_input()
{
    pause_ms(SETTLE_MS);
}
