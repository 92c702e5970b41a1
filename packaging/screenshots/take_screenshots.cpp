// Takes one picture of every program in play: each runs in its own private X server, is driven
// by synthetic keys and mouse until its window shows play under way, and the window is saved as
// <folder>/<program>.png.
#include <allegro.h>
#include <loadpng.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "game_pictures.h"
#include "game_process.h"
#include "synthetic_input.h"
#include "test_clock.h"
#include "window_pixels.h"
#include "x_server.h"

namespace {

const int WINDOW_W = 640, WINDOW_H = 480;
const int WINDOW_TIMEOUT_MS = 30000; // a loaded machine may take long to show the first window
const int PLAY_TIMEOUT_MS = 60000;   // time for the wanted moment of play to come
const int END_TIMEOUT_MS = 15000;
const int FIRE_HOLD_MS = 120;
const int PNG_DEPTH = 24;
const int SERVER_ATTEMPTS = 3; // a private X server may fail to start on a machine under heavy load


// The window's pixels as a picture.
Picture picture_of(const WindowShot &shot)
{
    Picture p;
    p.w = shot.w;
    p.h = shot.h;
    p.pixels = shot.pixels;
    return p;
}

// One program running in its private X server, with its window.
struct Session {
    std::string program;
    PrivateX &x;
    Window win;
    Display *dpy() const { return x.display(); }

    // Grabs the window while step() drives the game, until the picture shows play; true with
    // the picture in *out, false (with the last picture) when the time ran out.
    bool drive_until_shown(const std::function<void()> &step, Picture *out)
    {
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            *out = picture_of(grab(dpy(), win));
            if (picture_problem(program, *out).empty())
                return true;
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (spent.count() > PLAY_TIMEOUT_MS)
                return false;
            step();
        }
    }
};

// Moon-guard: Enter is held until the title gives way to the earth, then play runs until a
// meteor is in flight.
bool drive_moonguard(Session &s, Picture *out, std::string *why)
{
    key_down(s.dpy(), XK_Return);
    bool started = wait_until(
        [&] { return grab(s.dpy(), s.win).count(Rgb{0, 128, 255}) > 0; }, PLAY_TIMEOUT_MS);
    key_up(s.dpy(), XK_Return);
    if (!started) {
        *why = "Enter was not taken: the title is still shown";
        return false;
    }
    return s.drive_until_shown([] { pause_ms(20); }, out);
}

// Turret: the turret turns and fires until an enemy and a shot are both in view.
bool drive_turret(Session &s, Picture *out, std::string *)
{
    key_down(s.dpy(), XK_Left);
    bool shown = s.drive_until_shown([&] { key_tap(s.dpy(), XK_space, FIRE_HOLD_MS); }, out);
    key_up(s.dpy(), XK_Left);
    return shown;
}

// Arena: the pointer stands up and to the right of the player and the button is held, so the
// player fires while the enemies wander.
bool drive_skirmish(Session &s, Picture *out, std::string *)
{
    place_pointer(s.dpy(), s.win, 470, 130);
    mouse_button(s.dpy(), 1, true);
    bool shown = s.drive_until_shown([] { pause_ms(20); }, out);
    mouse_button(s.dpy(), 1, false);
    return shown;
}

// Rock field: the craft speeds up a little, turns and fires, leaving trails, until enough of the
// field is drawn (and no hit message shows).
bool drive_rockfield(Session &s, Picture *out, std::string *)
{
    key_tap(s.dpy(), XK_Up, FIRE_HOLD_MS);
    key_down(s.dpy(), XK_Right);
    key_down(s.dpy(), XK_space);
    bool shown = s.drive_until_shown([] { pause_ms(20); }, out);
    key_up(s.dpy(), XK_space);
    key_up(s.dpy(), XK_Right);
    return shown;
}

// Ant and cannon: the pointer stands above the cannon, and the scene runs until the ant is in view.
bool drive_antcannon(Session &s, Picture *out, std::string *)
{
    place_pointer(s.dpy(), s.win, 150, 260);
    return s.drive_until_shown([] { pause_ms(20); }, out);
}

// The driver of each game's programs.
const std::map<std::string, std::function<bool(Session &, Picture *, std::string *)>> DRIVERS = {
    {"moonguard", drive_moonguard}, {"turret", drive_turret},       {"skirmish", drive_skirmish},
    {"rockfield", drive_rockfield}, {"antcannon", drive_antcannon},
};

// Saves the picture as a PNG of 24-bit colour.
bool save_picture(const Picture &p, const std::string &file)
{
    BITMAP *bmp = create_bitmap_ex(PNG_DEPTH, p.w, p.h);
    if (!bmp)
        return false;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            Rgb c = p.at(x, y);
            putpixel(bmp, x, y, makecol_depth(PNG_DEPTH, c.r, c.g, c.b));
        }
    bool ok = save_png(file.c_str(), bmp, nullptr) == 0;
    destroy_bitmap(bmp);
    return ok;
}

// Starts the program, drives it to a moment of play, saves the picture and ends the program
// with Escape. Returns an empty string, or what went wrong.
std::string take(const listed_program &listed, const std::string &folder)
{
    const std::string program = listed.name;
    PrivateX x;
    GameProcess game(listed.path, x.name());
    Window win = find_window(x.display(), WINDOW_W, WINDOW_H, WINDOW_TIMEOUT_MS);
    if (win == None)
        return "no 640x480 window appeared";
    settle_input();
    Session s{program, x, win};
    Picture p;
    std::string why;
    if (!DRIVERS.at(listed.game)(s, &p, &why))
        return why.empty() ? "play never showed: " + picture_problem(program, p) : why;
    if (!save_picture(p, folder + "/" + program + ".png"))
        return "cannot write " + folder + "/" + program + ".png";
    key_down(x.display(), XK_Escape);
    game.wait_exit(END_TIMEOUT_MS);
    key_up(x.display(), XK_Escape);
    return "";
}

}

// Takes the pictures of the programs named (all listed ones when none is), into the folder given first.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [PROGRAM...]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    std::vector<std::string> programs(argv + 2, argv + argc);
    if (programs.empty())
        programs = game_programs();
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "screenshots: cannot start Allegro\n");
        return 1;
    }
    int failed = 0;
    for (const std::string &program : programs) {
        const listed_program *listed = find_listed_program(program);
        if (!listed) {
            std::fprintf(stderr, "screenshots: %s is not one of the listed programs\n", program.c_str());
            failed++;
            continue;
        }
        std::string problem;
        for (int attempt = 1; attempt <= SERVER_ATTEMPTS; attempt++) {
            try {
                problem = take(*listed, folder);
                break;
            } catch (const std::exception &e) {
                problem = std::string("the private X server failed: ") + e.what();
                std::fprintf(stderr, "%s: %s (attempt %d of %d)\n", program.c_str(), problem.c_str(), attempt,
                             SERVER_ATTEMPTS);
            }
        }
        if (problem.empty()) {
            std::printf("%s: %s/%s.png\n", program.c_str(), folder.c_str(), program.c_str());
        } else {
            std::fprintf(stderr, "%s: no picture: %s\n", program.c_str(), problem.c_str());
            failed++;
        }
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}
END_OF_MAIN()
