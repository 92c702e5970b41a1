#include "arcade_programs.h"
#include "icon_writer.h"

#include <allegro.h>
#include <loadpng.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

const int ICON_DEPTH = 32;
const int OPAQUE = 255; // the PNG keeps the alpha channel of 32-bit bitmaps

// Prints "<program>: <reason>" and ends with status 1.
[[noreturn]] static void fail(const char *program, const std::string &reason)
{
    std::fprintf(stderr, "%s: %s\n", program, reason.c_str());
    std::exit(1);
}

// Starts Allegro without a window, in 32-bit colour, with the PNG add-on.
void start_icon_drawing(const char *program)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        fail(program, "cannot start Allegro");
    set_color_depth(ICON_DEPTH);
    register_png_file_type();
}

// A cleared 640x480 memory bitmap.
BITMAP *new_picture(const char *program)
{
    BITMAP *bmp = create_bitmap(PICTURE_W, PICTURE_H);
    if (!bmp)
        fail(program, "cannot create the picture");
    clear_to_color(bmp, makecol(0, 0, 0));
    return bmp;
}

// Makes the folder and its parents, like mkdir -p.
static bool make_folders(const std::string &path)
{
    for (size_t i = 1; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

// Scales the square src into the square dst by averaging the source pixels under each target
// pixel (nearest pixel when growing), so thin lines stay visible at small sizes.
static void scale_square(BITMAP *src, BITMAP *dst)
{
    int from = src->w, to = dst->w;
    for (int ty = 0; ty < to; ty++) {
        for (int tx = 0; tx < to; tx++) {
            int x0 = tx * from / to, x1 = (tx + 1) * from / to;
            int y0 = ty * from / to, y1 = (ty + 1) * from / to;
            if (x1 <= x0)
                x1 = x0 + 1;
            if (y1 <= y0)
                y1 = y0 + 1;
            long r = 0, g = 0, b = 0, n = 0;
            for (int y = y0; y < y1; y++) {
                for (int x = x0; x < x1; x++) {
                    int c = getpixel(src, x, y);
                    r += getr(c);
                    g += getg(c);
                    b += getb(c);
                    n++;
                }
            }
            putpixel(dst, tx, ty, makeacol(r / n, g / n, b / n, OPAQUE));
        }
    }
}

// Crops, scales and saves the icon at every size, then destroys the picture.
int write_icons(BITMAP *picture, int x, int y, int side, const char *name, const char *out_dir)
{
    BITMAP *crop = create_bitmap(side, side);
    if (!crop)
        fail(name, "cannot create the crop");
    blit(picture, crop, x, y, 0, 0, side, side);
    for (int size : LISTED_ICON_SIZES) {
        std::string folder = std::string(out_dir) + "/" + std::to_string(size) + "x" +
                             std::to_string(size) + "/apps";
        if (!make_folders(folder))
            fail(name, "cannot make " + folder);
        BITMAP *icon = create_bitmap(size, size);
        if (!icon)
            fail(name, "cannot create the icon bitmap");
        scale_square(crop, icon);
        std::string file = folder + "/" + name + ".png";
        if (save_png(file.c_str(), icon, nullptr) != 0)
            fail(name, "cannot write " + file);
        destroy_bitmap(icon);
    }
    destroy_bitmap(crop);
    destroy_bitmap(picture);
    return 0;
}

// The output folder from the command line.
const char *icon_out_dir(int argc, char **argv, const char *program)
{
    if (argc != 2)
        fail(program, std::string("usage: ") + program + " OUTPUT_FOLDER");
    return argv[1];
}
