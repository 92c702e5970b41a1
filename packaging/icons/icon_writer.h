#pragma once
// Writes a game's icon: a square crop of a picture the game drew, scaled to the theme's sizes and
// saved as PNG files.

struct BITMAP;

// The side of the screen bitmap every game draws into.
const int PICTURE_W = 640;
const int PICTURE_H = 480;

// Starts Allegro without a window, in 32-bit colour, with the PNG add-on; ends the program with
// status 1 and a line on stderr when it cannot.
void start_icon_drawing(const char *program);

// A black 640x480 memory bitmap for the game to draw into; ends the program when none can be had.
BITMAP *new_picture(const char *program);

// Crops the square of the given side at (x, y) out of the picture and saves it, scaled to every
// icon size, as <out_dir>/<size>x<size>/apps/<name>.png. Destroys the picture; returns
// the program's exit status.
int write_icons(BITMAP *picture, int x, int y, int side, const char *name, const char *out_dir);

// The output folder given on the command line (argv[1]), or ends the program with a usage line.
const char *icon_out_dir(int argc, char **argv, const char *program);
