#pragma once
// Pictures compared a row at a time: a digest of each row of a window's picture or of a 32-bit
// memory bitmap, equal when the row's colours are.

#include <allegro.h>

#include <cstdint>
#include <vector>

#include "window_shot.h"

// The digests of a picture's rows, top to bottom.
using RowDigests = std::vector<uint64_t>;

// The row digests of a window's picture; Allegro must have been started without a window.
RowDigests row_digests(const WindowShot &s);

// The row digests of a 32-bit memory bitmap whose pixels were all drawn with Allegro's colours.
RowDigests row_digests(BITMAP *bmp);
