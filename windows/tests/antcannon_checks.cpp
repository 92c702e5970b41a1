// The ant-and-cannon program under Wine: the scene's fixed parts as the program draws them without a
// window, and then the whole scene, barrel and cross included, for two places of the pointer.
#include "game_checks.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "antcannon_draw.h"
#include "antcannon_rules.h"
#include "headless.h"
#include "reference_picture.h"

namespace {

const Rgb WHITE{255, 255, 255};
const Rgb BLACK{0, 0, 0};
// The parts of the scene that move: the barrel around the pivot, the ant's rows, and the cross,
// which may stand anywhere.
const int BARREL_REACH = 36;
const int ANT_TOP_ROW = 385;
const int CROSS_PIXELS = 22;
const int POINTER_ATTEMPTS = 5;
const int POINTER_WAIT_MS = 4000;

// The background alone, drawn once without a window.
const WindowShot &background()
{
    static const WindowShot picture = drawn_headlessly(WINDOW_W, WINDOW_H, 32, draw_bg);
    return picture;
}

// Draws the background before the first start.
void prepare_background()
{
    background();
}

// True when (x, y) lies where the barrel or the ant may stand.
bool moving_part(int x, int y)
{
    return (x <= BARREL_REACH && y >= bl - BARREL_REACH && y <= bl) || (y >= ANT_TOP_ROW && y <= bl);
}

// The pixels that differ from the background outside the barrel's and the ant's places.
int off_background(const WindowShot &s, int *not_black)
{
    int n = 0;
    *not_black = 0;
    for (int y = 0; y < WINDOW_H; y++)
        for (int x = 0; x < WINDOW_W; x++)
            if (!moving_part(x, y) && s.at(x, y) != background().at(x, y)) {
                n++;
                *not_black += s.at(x, y) != BLACK;
            }
    return n;
}

// The fixed parts: sky, cannon body, horizon and ground as drawn, with at most a black cross over
// them.
bool fixed_parts_shown(const WindowShot &s)
{
    int not_black;
    return off_background(s, &not_black) <= CROSS_PIXELS && not_black == 0;
}

// The leftmost column with a white (ant) pixel in the ant's rows, or -1 when there is none.
int leftmost_ant_column(const WindowShot &s)
{
    for (int x = 0; x < s.w; x++)
        for (int y = ANT_TOP_ROW; y <= bl; y++)
            if (s.at(x, y) == WHITE)
                return x;
    return -1;
}

// The whole scene for a pointer place, the ant anywhere near where the picture shows it.
class Scene {
public:
    // Draws the background and the barrel for the pointer without a window.
    Scene(int pointer_x, int pointer_y) : px_(pointer_x), py_(pointer_y)
    {
        headless_allegro(32);
        base_ = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
        frame_ = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
        mouse_x = px_;
        mouse_y = py_;
        draw_bg(base_);
        draw_cannon_shaft(base_);
    }
    ~Scene()
    {
        destroy_bitmap(base_);
        destroy_bitmap(frame_);
    }
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // True when an ant place and leg picture make the scene the picture, pixel for pixel; else
    // *why tells the closest candidate.
    bool shown(const WindowShot &s, std::string *why)
    {
        int left = leftmost_ant_column(s);
        int from = left < 0 ? ANT_START_X : std::max(0, left - 2);
        int to = left < 0 ? ANT_START_X : std::min(ANT_START_X, left + 5);
        int best = -1;
        for (int x = from; x <= to; x++)
            for (int phase = 0; phase <= 1; phase++) {
                blit(base_, frame_, 0, 0, 0, 0, WINDOW_W, WINDOW_H);
                draw_ant(frame_, x, phase);
                mouse_x = px_;
                mouse_y = py_;
                draw_mouse_cursor(frame_);
                int n = 0;
                std::string first;
                for (int y = 0; y < WINDOW_H; y++)
                    for (int xx = 0; xx < WINDOW_W; xx++) {
                        Rgb want = pixel_rgb(frame_, xx, y);
                        if (s.at(xx, y) != want && n++ == 0) {
                            std::ostringstream os;
                            os << "at (" << xx << ", " << y << ") " << s.at(xx, y) << " where " << want
                               << " was expected";
                            first = os.str();
                        }
                    }
                if (n == 0)
                    return true;
                if (best < 0 || n < best) {
                    best = n;
                    *why = "closest: the ant at " + std::to_string(x) + " in leg picture " + std::to_string(phase) +
                           ", " + std::to_string(n) + " pixels differing, first " + first;
                }
            }
        return false;
    }

private:
    int px_, py_;
    BITMAP *base_ = nullptr;
    BITMAP *frame_ = nullptr;
};

// Leads the pointer into the window at (x, y) until the whole scene for it shows; again when the
// program missed the move.
void expect_scene_for_pointer(WineStart &s, int x, int y)
{
    Scene scene(x, y);
    std::string why;
    WindowShot shot;
    bool shown = false;
    for (int attempt = 0; attempt < POINTER_ATTEMPTS && !shown; attempt++) {
        s.place_pointer(x, y);
        shot = s.wait_for([&](const WindowShot &p) { return scene.shown(p, &why); }, POINTER_WAIT_MS);
        shown = scene.shown(shot, &why);
    }
    ASSERT_TRUE(shown) << "the pointer was led to (" << x << ", " << y << ") " << POINTER_ATTEMPTS
                       << " times, but the scene with the barrel and cross for it never showed; " << why
                       << " (last picture in " << s.keep_picture(shot, "pointer") << ")";
}

// Waits for the sky, cannon body, horizon and ground exactly as drawn.
void antcannon_first_picture(WineStart &s)
{
    WindowShot shot = s.wait_for(fixed_parts_shown, FIRST_PICTURE_MS);
    int not_black;
    int off = off_background(shot, &not_black);
    ASSERT_TRUE(fixed_parts_shown(shot)) << "the scene's background never showed: " << off
                                         << " pixels differ from it outside the barrel's and the ant's places, "
                                         << not_black << " of them not black (picture in "
                                         << s.keep_picture(shot, "first") << ")";
    s.first_picture_seen();
}

// The barrel and cross follow the pointer to one place, then to another.
void antcannon_cannon_follows_the_pointer(WineStart &s)
{
    ASSERT_NO_FATAL_FAILURE(expect_scene_for_pointer(s, 200, 250));
    ASSERT_NO_FATAL_FAILURE(expect_scene_for_pointer(s, 400, 99));
    s.input_seen();
}

} // namespace

// The game's programs, each with its first picture and its input.
const std::vector<WineProgram> WINE_PROGRAMS = {
    {"antcannon", "antcannon", prepare_background, antcannon_first_picture, "the pointer", antcannon_cannon_follows_the_pointer},
};
