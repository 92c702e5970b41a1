// Finding the program's window and reading its pixels back through XGetImage.
#include "window_pixels.h"

#include <X11/Xutil.h>

#include "test_clock.h"
#include "x_answer.h"

namespace {

// Looks among the top-level windows (the root's children) for a viewable one of the given size.
// Allegro draws into a child of its titled top-level window; the top-level one is the program's
// window, holding the title and taking the close message, and its picture includes the child's.
Window search_top_level(Display *dpy, int w, int h)
{
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!x_answer(dpy, "its list of top-level windows",
                  [&] { return XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n); }))
        return None;
    Window found = None;
    try {
        for (unsigned int i = 0; i < n && found == None; i++) {
            XWindowAttributes attr;
            if (x_answer(dpy, "the size and state of a top-level window",
                         [&] { return XGetWindowAttributes(dpy, children[i], &attr); }) &&
                attr.map_state == IsViewable && attr.width == w && attr.height == h)
                found = children[i];
        }
    } catch (...) {
        XFree(children);
        throw;
    }
    if (children)
        XFree(children);
    return found;
}

// One colour channel of a pixel: where its bits lie, as the image's mask for it says.
struct Channel {
    unsigned long mask;
    int shift = 0;
    unsigned long max = 0; // the channel's largest value; 0 for an empty mask

    // Finds the position of the mask's lowest set bit and the number of bits set.
    explicit Channel(unsigned long m) : mask(m)
    {
        if (!m)
            return;
        while (!(m & 1)) {
            m >>= 1;
            shift++;
        }
        while (m & 1) {
            m >>= 1;
            max = max << 1 | 1;
        }
    }

    // Scales the channel's value in the pixel to 0..255.
    int of(unsigned long pixel) const
    {
        if (max == 0)
            return 0;
        unsigned long v = (pixel & mask) >> shift;
        return static_cast<int>((v * 255 + max / 2) / max);
    }
};

} // namespace

// Waits for a viewable top-level window of the given size.
Window find_window(Display *dpy, int w, int h, int timeout_ms)
{
    Window found = None;
    wait_until(
        [&] {
            found = search_top_level(dpy, w, h);
            return found != None;
        },
        timeout_ms);
    return found;
}

// Reads the whole window: a rectangle as large as the window is now.
WindowShot grab(Display *dpy, Window win)
{
    XWindowAttributes attr;
    if (!x_answer(dpy, "the size of the program's window", [&] { return XGetWindowAttributes(dpy, win, &attr); }))
        return WindowShot{};
    return grab_area(dpy, win, 0, 0, attr.width, attr.height);
}

// Reads one rectangle of the window through XGetImage and turns it into colours.
WindowShot grab_area(Display *dpy, Window win, int x, int y, int w, int h)
{
    WindowShot shot;
    XImage *img = x_answer(dpy, "the pixels of the program's window", [&] {
        return XGetImage(dpy, win, x, y, static_cast<unsigned int>(w), static_cast<unsigned int>(h), AllPlanes,
                         ZPixmap);
    });
    if (!img)
        return shot;
    const Channel red(img->red_mask), green(img->green_mask), blue(img->blue_mask);
    shot.w = w;
    shot.h = h;
    shot.pixels.resize(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            unsigned long p = XGetPixel(img, i, j);
            shot.pixels[static_cast<size_t>(j) * w + i] = Rgb{red.of(p), green.of(p), blue.of(p)};
        }
    XDestroyImage(img);
    return shot;
}

// Reads the window's name property.
std::string window_title(Display *dpy, Window win)
{
    char *name = nullptr;
    std::string title;
    if (x_answer(dpy, "the title of the program's window", [&] { return XFetchName(dpy, win, &name); }) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Translates the window's corner to screen coordinates.
void window_origin(Display *dpy, Window win, int *x, int *y)
{
    Window child;
    x_answer(dpy, "the place of the program's window",
             [&] { return XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, x, y, &child); });
}
