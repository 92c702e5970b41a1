#pragma once
// A picture as red, green and blue pixels: what a window showed, or what it should show.

#include <string>
#include <vector>

#include "rgb.h"

// The pixels of a window, of a rectangle of it, or of a picture drawn to compare with one.
struct WindowShot {
    int w = 0, h = 0;
    std::vector<Rgb> pixels; // row after row
    // The colour at (x, y).
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
    // Counts the pixels of one colour within the rectangle [x0, x1) x [y0, y1).
    int count(Rgb colour, int x0, int y0, int x1, int y1) const;
    int count(Rgb colour) const { return count(colour, 0, 0, w, h); }
    // Writes the picture as a binary PPM file, for looking at a failure.
    void save_ppm(const std::string &path) const;
};
