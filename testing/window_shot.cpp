// Counting a picture's colours and saving it for a look.
#include "window_shot.h"

#include <cstdio>

// Counts the pixels of one colour in a rectangle.
int WindowShot::count(Rgb colour, int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if (at(x, y) == colour)
                n++;
    return n;
}

// Writes the picture as a binary PPM file.
void WindowShot::save_ppm(const std::string &path) const
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (const Rgb &c : pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                static_cast<unsigned char>(c.b)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}
