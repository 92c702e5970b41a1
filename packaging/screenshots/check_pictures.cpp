// Checks pictures and icons of the games: `check_pictures screenshots FOLDER` expects
// FOLDER/<program>.png of each listed program showing it in play; `check_pictures icons FOLDER`
// expects FOLDER/<size>x<size>/apps/<game>.png, square, opaque and not blank, for every listed game
// at every listed size.
#include <allegro.h>
#include <loadpng.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game_pictures.h"

namespace {

const int ICON_COLOURS_MIN = 3; // a blank or flat icon has fewer

// Loads a PNG as a picture; false when it cannot be read.
bool load_picture(const std::string &file, Picture *p, bool *opaque)
{
    set_color_depth(32);
    BITMAP *bmp = load_png(file.c_str(), nullptr);
    if (!bmp)
        return false;
    int depth = bitmap_color_depth(bmp);
    p->w = bmp->w;
    p->h = bmp->h;
    p->pixels.clear();
    *opaque = true;
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++) {
            int c = getpixel(bmp, x, y);
            p->pixels.push_back(Rgb{getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)});
            if (depth == 32 && geta32(c) != 255)
                *opaque = false;
        }
    destroy_bitmap(bmp);
    return true;
}

// Checks each program's picture in the folder.
int check_screenshots(const std::string &folder)
{
    int failed = 0;
    for (const std::string &program : game_programs()) {
        std::string file = folder + "/" + program + ".png";
        Picture p;
        bool opaque;
        std::string problem = load_picture(file, &p, &opaque) ? picture_problem(program, p) : "cannot be read";
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), problem.c_str());
            failed++;
        }
    }
    return failed;
}

// Checks every game's icon at each size.
int check_icons(const std::string &folder)
{
    int failed = 0;
    for (int size : LISTED_ICON_SIZES) {
        for (const std::string &name : game_icon_names()) {
            std::string file =
                folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + name + ".png";
            Picture p;
            bool opaque;
            std::string problem;
            if (!load_picture(file, &p, &opaque)) {
                problem = "cannot be read";
            } else if (p.w != size || p.h != size) {
                problem = "is " + std::to_string(p.w) + "x" + std::to_string(p.h);
            } else if (!opaque) {
                problem = "is not opaque";
            } else {
                std::set<int> colours;
                for (const Rgb &c : p.pixels)
                    colours.insert(c.r << 16 | c.g << 8 | c.b);
                if (static_cast<int>(colours.size()) < ICON_COLOURS_MIN)
                    problem = "is blank";
            }
            if (!problem.empty()) {
                std::fprintf(stderr, "%s: %s\n", file.c_str(), problem.c_str());
                failed++;
            }
        }
    }
    return failed;
}

}

// Runs the check named first on the folder named second.
int main(int argc, char **argv)
{
    std::string what = argc >= 3 ? argv[1] : "";
    if (what != "screenshots" && what != "icons") {
        std::fprintf(stderr, "usage: %s screenshots FOLDER | icons FOLDER\n", argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "check_pictures: cannot start Allegro\n");
        return 1;
    }
    register_png_file_type();
    int failed;
    if (what == "screenshots") {
        failed = check_screenshots(argv[2]);
    } else {
        failed = check_icons(argv[2]);
    }
    if (failed == 0)
        std::printf("%s in %s: all shown\n", what.c_str(), argv[2]);
    return failed == 0 ? 0 : 1;
}
END_OF_MAIN()
