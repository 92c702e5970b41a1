#pragma once
// What a picture of each program in play must show: its size, and the colours of its own objects.

#include <string>
#include <vector>

#include "arcade_programs.h"
#include "rgb.h"

// A picture as red, green and blue pixels, row by row.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
    // Counts the pixels that pass the test within [x0, x1) x [y0, y1).
    template <class Test> int count_if(Test test, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (test(at(x, y)))
                    n++;
        return n;
    }
    // Counts the pixels of one colour within [x0, x1) x [y0, y1), or in the whole picture.
    int count(Rgb c, int x0, int y0, int x1, int y1) const
    {
        return count_if([&](Rgb p) { return p == c; }, x0, y0, x1, y1);
    }
    int count(Rgb c) const { return count(c, 0, 0, w, h); }
};

// The listed programs, in the order of the README's table.
const std::vector<std::string> &game_programs();

// The listed games, each once, in the same order: the names of their icons.
const std::vector<std::string> &game_icon_names();

// The listed program of that name, or nullptr.
const listed_program *find_listed_program(const std::string &program);

// What the picture lacks to show the program in play: an empty string when it shows it, else a
// sentence naming what is missing (for instance "no meteor in flight").
std::string picture_problem(const std::string &program, const Picture &p);
