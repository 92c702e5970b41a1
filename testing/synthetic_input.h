#pragma once
// Input for the program under test, made up through the X test extension: keys, the pointer and
// its buttons, and the window manager's close message.

#include <X11/Xlib.h>
#include <X11/keysym.h>

// Presses or releases a key by key symbol and returns as soon as the server has the event.
void send_key(Display *dpy, KeySym sym, bool down);

// Presses or releases a key, each followed by a short pause so the program's input thread sees
// every event.
void key_down(Display *dpy, KeySym sym);
void key_up(Display *dpy, KeySym sym);

// Presses a key, holds it for hold_ms, and releases it.
void key_tap(Display *dpy, KeySym sym, int hold_ms = 150);

// Moves the pointer out of the window, then to (x, y) in window coordinates, so the program
// takes the pointer's absolute place again.
void place_pointer(Display *dpy, Window win, int x, int y);

// Moves the pointer to (x, y) in window coordinates and returns as soon as the server has the motion.
void move_pointer(Display *dpy, Window win, int x, int y);

// Presses or releases a mouse button (1 is the left button).
void mouse_button(Display *dpy, int button, bool down);

// Sends the window the message a window manager sends when its close button is pressed.
void press_close_button(Display *dpy, Window win);

// The first moment the window is safe to send input to: waits the settling time after it appears.
void settle_input();
