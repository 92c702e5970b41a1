#pragma once
// The whole antcannon scene as the game's own drawing functions draw it without a window, for a
// pointer place and any ant, set against a window's picture pixel for pixel.

#include <allegro.h>

#include <string>

#include "window_shot.h"

// The leftmost column with a white (ant) pixel in the rows the ant covers, or -1 when there is none.
int leftmost_ant_column(const WindowShot &shot);

// The scene the window should show, drawn headlessly for one pointer position and ant.
class ExpectedScene {
public:
    // Draws the background and the barrel for the pointer without a window.
    ExpectedScene(int pointer_x, int pointer_y);
    ~ExpectedScene();
    ExpectedScene(const ExpectedScene &) = delete;
    ExpectedScene &operator=(const ExpectedScene &) = delete;

    // Counts the window pixels that differ from the scene with the ant at ant_x in the phase,
    // and notes the first of them.
    int differences(const WindowShot &shot, int ant_x, int phase, std::string *first);
    // Finds the ant position and leg picture that make the scene equal the window, pixel for
    // pixel; false (with the closest candidate described) when none does.
    bool match(const WindowShot &shot, int *ant_x, int *phase, std::string *why);

private:
    int px_, py_;
    BITMAP *background_ = nullptr;
    BITMAP *frame_ = nullptr;
};
