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

// Compares the rectangle with the reference, pixel by pixel.
bool shows_at(const WindowShot &shot, int x0, int y0, const WindowShot &reference)
{
    for (int y = 0; y < reference.h; y++)
        for (int x = 0; x < reference.w; x++)
            if (shot.at(x0 + x, y0 + y) != reference.at(x, y))
                return false;
    return true;
}

// Compares where the colour stands in the rectangle and in the reference.
bool same_pixels_of_colour(const WindowShot &shot, int x0, int y0, const WindowShot &reference, Rgb colour)
{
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
