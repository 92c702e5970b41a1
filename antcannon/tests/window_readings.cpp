// Readings of antcannon's window: the scene drawn without a window, set against the picture.
#include "window_readings.h"

#include <algorithm>
#include <sstream>

#include "antcannon_draw.h"
#include "antcannon_rules.h"
#include "headless.h"

namespace {

const Rgb WHITE{255, 255, 255};
const int SCENE_W = 640, SCENE_H = 480;
const int ANT_TOP_ROW = 385, ANT_BOTTOM_ROW = 400;

} // namespace

// Looks along the ant's rows from the left.
int leftmost_ant_column(const WindowShot &shot)
{
    for (int x = 0; x < shot.w; x++)
        for (int y = ANT_TOP_ROW; y <= ANT_BOTTOM_ROW; y++)
            if (shot.at(x, y) == WHITE)
                return x;
    return -1;
}

// The background and the barrel, which the pointer's place alone decides.
ExpectedScene::ExpectedScene(int pointer_x, int pointer_y) : px_(pointer_x), py_(pointer_y)
{
    headless_allegro(32);
    background_ = create_bitmap_ex(32, SCENE_W, SCENE_H);
    frame_ = create_bitmap_ex(32, SCENE_W, SCENE_H);
    mouse_x = px_;
    mouse_y = py_;
    draw_bg(background_);
    draw_cannon_shaft(background_);
}

// Frees the two bitmaps.
ExpectedScene::~ExpectedScene()
{
    destroy_bitmap(background_);
    destroy_bitmap(frame_);
}

// Draws the ant and the cross over the background, then compares every pixel.
int ExpectedScene::differences(const WindowShot &shot, int ant_x, int phase, std::string *first)
{
    blit(background_, frame_, 0, 0, 0, 0, SCENE_W, SCENE_H);
    draw_ant(frame_, ant_x, phase);
    mouse_x = px_;
    mouse_y = py_;
    draw_mouse_cursor(frame_);
    int n = 0;
    for (int y = 0; y < SCENE_H; y++)
        for (int x = 0; x < SCENE_W; x++) {
            Rgb want = pixel_rgb(frame_, x, y);
            if (shot.at(x, y) != want && n++ == 0) {
                std::ostringstream os;
                os << "at (" << x << ", " << y << ") the window shows " << shot.at(x, y) << ", expected " << want;
                *first = os.str();
            }
        }
    return n;
}

// Tries the ant's places near the leftmost ant column of the picture, in both leg pictures.
bool ExpectedScene::match(const WindowShot &shot, int *ant_x, int *phase, std::string *why)
{
    int left = leftmost_ant_column(shot);
    int from = left < 0 ? ANT_START_X : std::max(0, left - 2);
    int to = left < 0 ? ANT_START_X : std::min(ANT_START_X, left + 5);
    int best = -1;
    for (int x = from; x <= to; x++)
        for (int p = 0; p <= 1; p++) {
            std::string first;
            int n = differences(shot, x, p, &first);
            if (n == 0) {
                *ant_x = x;
                *phase = p;
                return true;
            }
            if (best < 0 || n < best) {
                best = n;
                std::ostringstream os;
                os << "closest: ant at " << x << ", phase " << p << ": " << n << " pixels differ, first " << first;
                *why = os.str();
            }
        }
    return false;
}
