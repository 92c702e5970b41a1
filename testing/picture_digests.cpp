// Row digests of pictures: each pixel as Allegro's 32-bit colour value, folded into the row's digest.
#include "picture_digests.h"

namespace {

const uint64_t DIGEST_START = 1469598103934665603ULL;
const uint64_t DIGEST_PRIME = 1099511628211ULL;

// Folds one pixel's value into a running digest.
uint64_t fold(uint64_t h, uint32_t value)
{
    return (h ^ value) * DIGEST_PRIME;
}

} // namespace

// Each pixel's colour made into the value a 32-bit bitmap holds for it.
RowDigests row_digests(const WindowShot &s)
{
    RowDigests rows;
    for (int y = 0; y < s.h; y++) {
        uint64_t h = DIGEST_START;
        for (int x = 0; x < s.w; x++) {
            Rgb c = s.at(x, y);
            h = fold(h, static_cast<uint32_t>(makecol32(c.r, c.g, c.b)));
        }
        rows.push_back(h);
    }
    return rows;
}

// Each pixel's value as the bitmap holds it.
RowDigests row_digests(BITMAP *bmp)
{
    RowDigests rows;
    for (int y = 0; y < bmp->h; y++) {
        uint64_t h = DIGEST_START;
        const uint32_t *row = reinterpret_cast<const uint32_t *>(bmp->line[y]);
        for (int x = 0; x < bmp->w; x++)
            h = fold(h, row[x]);
        rows.push_back(h);
    }
    return rows;
}
