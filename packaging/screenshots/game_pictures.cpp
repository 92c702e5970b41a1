#include "game_pictures.h"

#include <algorithm>

#include <set>

namespace {

const int WIDTH = 640;
const int HEIGHT = 480;
const Rgb BLACK{0, 0, 0};
const Rgb WHITE{255, 255, 255};

// Moon-guard: the earth, the moon and at least one meteor in flight.
const Rgb EARTH{0, 128, 255};
const Rgb METEOR{255, 192, 0};
const int EARTH_MIN = 3000;   // the disc of radius 40 is about 5000 pixels
const int MOON_MIN = 300;     // radius 12, about 450
const int MOON_ORBIT_BOX = 90; // the moon stands within this distance of the centre
const int METEOR_MIN = 80;    // radius 7, about 150

// Turret: the red turret with its yellow barrel, an enemy, and a shot below the two text lines.
const Rgb TURRET{255, 0, 0};
const Rgb BARREL{255, 255, 0};
const Rgb ENEMY{0, 255, 255};
const int TURRET_MIN = 2000; // radius 30, about 2800
const int BARREL_MIN = 15;
const int ENEMY_MIN = 150;    // radius 10, about 310; it may stand partly beyond the edge
const int TEXT_BOTTOM = 40;   // the score and lives lines stand above this row
const int SHOT_MIN = 40;      // radius 5, about 80

// Arena: the green player, dark red enemies, and shots (green from the player in the walled
// arena, red in the open one); white (aiming line and texts) only in the walled arena.
const Rgb PLAYER{0, 255, 0};
const Rgb ARENA_ENEMY{127, 0, 0};
const Rgb RED_SHOT{255, 0, 0};
const int PLAYER_MIN = 200;      // radius 10, about 310
const int ARENA_ENEMIES_MIN = 3 * 300; // three squares of 21 by 21
const int PLAYER_BOX = 11;       // the player's disc lies within this distance of its centre
const int ARENA_SHOT_MIN = 30;

// Rock field: many colours of the cycling hues, over a good part of the field, and no hit message.
const int ROCK_COLOURS_MIN = 20;
const int ROCK_PIXELS_MIN = 30000; // twenty rocks of radius 32 are about 64000 pixels
const int FIELD_BLACK_MIN = WIDTH * HEIGHT / 3; // the black space between the rocks
const int HIT_BOX_X0 = 20, HIT_BOX_Y0 = 20, HIT_BOX_X1 = 201, HIT_BOX_Y1 = 41;
const int HIT_TEXT_MIN = 30;

// Ant and cannon: the sky's top row, the cannon, the green ground and the white ant.
const Rgb SKY_TOP{0, 0, 50};
const Rgb CANNON{200, 166, 166};
const int CANNON_MIN = 300;  // half a disc of radius 20, less the barrel
const int GROUND_TOP = 401;  // the ground's rows run from here to the bottom
const int GROUND_MIN = 40000;
const int ANT_TOP = 380, ANT_BOTTOM = 400;
const int ANT_MIN = 20;

// True for a pixel that is neither black nor grey.
bool coloured(Rgb p)
{
    return !(p.r == p.g && p.g == p.b);
}

// The moon-guard game in play.
std::string moonguard_problem(const Picture &p)
{
    if (p.count(EARTH) < EARTH_MIN)
        return "the earth is not shown";
    int cx = WIDTH / 2, cy = HEIGHT / 2;
    if (p.count(WHITE, cx - MOON_ORBIT_BOX, cy - MOON_ORBIT_BOX, cx + MOON_ORBIT_BOX, cy + MOON_ORBIT_BOX) <
        MOON_MIN)
        return "the moon is not shown";
    if (p.count(METEOR) < METEOR_MIN)
        return "no meteor in flight";
    return "";
}

// The turret game in play.
std::string turret_problem(const Picture &p)
{
    if (p.count(TURRET) < TURRET_MIN)
        return "the turret is not shown";
    if (p.count(BARREL) < BARREL_MIN)
        return "the turret's barrel is not shown";
    if (p.count(ENEMY) < ENEMY_MIN)
        return "no enemy is shown";
    if (p.count(WHITE, 0, TEXT_BOTTOM, p.w, p.h) < SHOT_MIN)
        return "no shot in flight";
    if (p.count(WHITE, 0, 0, p.w, TEXT_BOTTOM) == 0)
        return "the score and lives are not shown";
    return "";
}

// The arena game in play, walled or open.
std::string skirmish_problem(const Picture &p, bool open)
{
    // The player is not moved while the picture is taken, so it stands where it starts.
    int cx = WIDTH / 2, cy = HEIGHT / 2;
    int near = p.count(PLAYER, cx - PLAYER_BOX, cy - PLAYER_BOX, cx + PLAYER_BOX, cy + PLAYER_BOX);
    if (near < PLAYER_MIN)
        return "the player is not shown in the middle";
    if (p.count(ARENA_ENEMY) < ARENA_ENEMIES_MIN)
        return "fewer than three enemies are shown";
    int shots;
    if (open) {
        shots = p.count(RED_SHOT);
    } else {
        // The player's own shots are green: count the green beyond the player's disc.
        shots = p.count(PLAYER) - near;
    }
    if (shots < ARENA_SHOT_MIN)
        return "no shot in flight";
    int white = p.count(WHITE);
    if (open && white != 0)
        return "white shown in the open arena, which has no aiming line or texts";
    if (!open && white == 0)
        return "no aiming line or texts";
    return "";
}

// The rock field in play, not the hit message.
std::string rockfield_problem(const Picture &p)
{
    std::set<int> colours;
    int n = 0;
    for (const Rgb &c : p.pixels) {
        if (coloured(c)) {
            n++;
            colours.insert(c.r << 16 | c.g << 8 | c.b);
        }
    }
    if (static_cast<int>(colours.size()) < ROCK_COLOURS_MIN)
        return "too few rock colours";
    if (n < ROCK_PIXELS_MIN)
        return "too little of the field is drawn";
    if (p.count(BLACK) < FIELD_BLACK_MIN)
        return "the field's black space is missing";
    bool box_plain = p.count_if([](Rgb c) { return coloured(c); }, HIT_BOX_X0, HIT_BOX_Y0, HIT_BOX_X1,
                                HIT_BOX_Y1) == 0;
    int box_light = p.count_if([](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }, HIT_BOX_X0,
                               HIT_BOX_Y0, HIT_BOX_X1, HIT_BOX_Y1);
    if (box_plain && box_light >= HIT_TEXT_MIN)
        return "the hit message is shown";
    return "";
}

// The ant-and-cannon scene with the ant in view.
std::string antcannon_problem(const Picture &p)
{
    if (p.count(SKY_TOP, 0, 0, p.w, 1) != p.w)
        return "the sky's top row is not its dark blue";
    if (p.count(CANNON) < CANNON_MIN)
        return "the cannon is not shown";
    int ground = p.count_if([](Rgb c) { return c.r == 50 && c.b == 50 && c.g >= 150; }, 0, GROUND_TOP, p.w,
                            p.h);
    if (ground < GROUND_MIN)
        return "the green ground is not shown";
    if (p.count(WHITE, 0, ANT_TOP, p.w, ANT_BOTTOM) < ANT_MIN)
        return "the ant is not in view";
    return "";
}

}

// The programs in the README's order.
const std::vector<std::string> &game_programs()
{
    static const std::vector<std::string> programs = [] {
        std::vector<std::string> names;
        for (const listed_program &p : LISTED_PROGRAMS)
            names.push_back(p.name);
        return names;
    }();
    return programs;
}

// The games in the order of their first program.
const std::vector<std::string> &game_icon_names()
{
    static const std::vector<std::string> games = [] {
        std::vector<std::string> names;
        for (const listed_program &p : LISTED_PROGRAMS)
            if (std::find(names.begin(), names.end(), p.game) == names.end())
                names.push_back(p.game);
        return names;
    }();
    return games;
}

// Looks a program up in the list by name.
const listed_program *find_listed_program(const std::string &program)
{
    for (const listed_program &p : LISTED_PROGRAMS)
        if (program == p.name)
            return &p;
    return nullptr;
}

// Checks the picture's size, that it is not blank, and the program's own colours.
std::string picture_problem(const std::string &program, const Picture &p)
{
    if (p.w != WIDTH || p.h != HEIGHT)
        return "not 640x480";
    if (p.count(BLACK) == p.w * p.h || p.count(p.at(0, 0)) == p.w * p.h)
        return "blank";
    const listed_program *listed = find_listed_program(program);
    const std::string game = listed ? listed->game : "";
    if (game == "moonguard")
        return moonguard_problem(p);
    if (game == "turret")
        return turret_problem(p);
    if (game == "skirmish")
        return skirmish_problem(p, program == "skirmish");
    if (game == "rockfield")
        return rockfield_problem(p);
    if (game == "antcannon")
        return antcannon_problem(p);
    return "not one of the listed programs";
}
