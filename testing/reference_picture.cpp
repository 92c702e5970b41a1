// Reference pictures drawn headlessly, and their comparison with what a window shows.
#include "reference_picture.h"

#include "headless.h"

// Draws into a cleared memory bitmap and reads every pixel back.
WindowShot drawn_headlessly(int w, int h, int depth, const std::function<void(BITMAP *)> &draw)
{
    headless_allegro(depth);
    TestBitmap bmp(w, h, depth);
    draw(bmp);
    WindowShot picture;
    picture.w = w;
    picture.h = h;
    picture.pixels.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            picture.pixels.push_back(pixel_rgb(bmp, x, y));
    return picture;
}

// True when the reference's rectangle at (x0, y0) lies within the shot (a window that has gone
// gives an empty one).
static bool fits(const WindowShot &shot, int x0, int y0, const WindowShot &reference)
{
    return x0 >= 0 && y0 >= 0 && x0 + reference.w <= shot.w && y0 + reference.h <= shot.h;
}

// Compares the rectangle with the reference, pixel by pixel.
bool shows_at(const WindowShot &shot, int x0, int y0, const WindowShot &reference)
{
    if (!fits(shot, x0, y0, reference))
        return false;
    for (int y = 0; y < reference.h; y++)
        for (int x = 0; x < reference.w; x++)
            if (shot.at(x0 + x, y0 + y) != reference.at(x, y))
                return false;
    return true;
}

// Compares where the colour stands in the rectangle and in the reference.
bool same_pixels_of_colour(const WindowShot &shot, int x0, int y0, const WindowShot &reference, Rgb colour)
{
    if (!fits(shot, x0, y0, reference))
        return false;
    for (int y = 0; y < reference.h; y++)
        for (int x = 0; x < reference.w; x++)
            if ((shot.at(x0 + x, y0 + y) == colour) != (reference.at(x, y) == colour))
                return false;
    return true;
}

// Checks the shot at each pixel of the colour in the reference.
bool covers_pixels_of_colour(const WindowShot &shot, const WindowShot &reference, Rgb colour)
{
    bool any = false;
    for (int y = 0; y < reference.h; y++)
        for (int x = 0; x < reference.w; x++)
            if (reference.at(x, y) == colour) {
                if (shot.at(x, y) != colour)
                    return false;
                any = true;
            }
    return any;
}
