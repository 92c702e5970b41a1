#pragma once
// A program's window on the private display: found by its size, its title and place, and its
// pixels read back as a WindowShot.

#include <X11/Xlib.h>

#include <string>

#include "window_shot.h"

// Waits up to timeout_ms for a viewable top-level window of the given size; returns it, or None.
Window find_window(Display *dpy, int w, int h, int timeout_ms);

// Reads the window's pixels; empty when the window cannot be read.
WindowShot grab(Display *dpy, Window win);

// Reads the pixels of the rectangle of w by h pixels at (x, y) of the window; the shot's own
// coordinates start at the rectangle's corner. Empty when the window cannot be read.
WindowShot grab_area(Display *dpy, Window win, int x, int y, int w, int h);

// The window's title, or an empty string.
std::string window_title(Display *dpy, Window win);

// The top-left corner of the window in screen coordinates.
void window_origin(Display *dpy, Window win, int *x, int *y);
