#pragma once
// What a window should show, drawn without a window by the game's own code or by Allegro's font,
// and the ways a window's picture is set against it.

#include <allegro.h>

#include <functional>

#include "rgb.h"
#include "window_shot.h"

// Draws with draw into a w by h memory bitmap of the given depth, cleared to black, with Allegro
// started without a window at that depth; returns the bitmap's colours as a picture.
WindowShot drawn_headlessly(int w, int h, int depth, const std::function<void(BITMAP *)> &draw);

// True when the rectangle of the shot at (x0, y0) is the reference, pixel for pixel.
bool shows_at(const WindowShot &shot, int x0, int y0, const WindowShot &reference);

// True when, within the rectangle of the shot at (x0, y0), the pixels of the colour are exactly
// those of that colour in the reference.
bool same_pixels_of_colour(const WindowShot &shot, int x0, int y0, const WindowShot &reference, Rgb colour);

// True when the reference has pixels of the colour and the shot, of the same size, has that
// colour at each of them (and maybe elsewhere too).
bool covers_pixels_of_colour(const WindowShot &shot, const WindowShot &reference, Rgb colour);
