// The rock-field program, under Wine or in a browser: the unseeded opening's first field as the
// game draws it without a window, and Left turning the craft, which shows in the path it takes
// under thrust.
#include "game_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "arcade_random.h"
#include "headless.h"
#include "rockfield_draw.h"
#include "rockfield_rules.h"

namespace {

const Rgb BLACK{0, 0, 0};
// The message box from (20, 20) to (200, 40), which the picture may show after the hit.
const int BOX_X0 = 20, BOX_Y0 = 20, BOX_X1 = 200, BOX_Y1 = 40;
const int CRAFT_X = 320, CRAFT_Y = 240;
// Left alone, the unseeded opening's first field is hit in its 38th step.
const int FIRST_HIT_STEP = 38;
// Under thrust the craft keeps to its starting row unless it turns: turning left (anticlockwise on
// the screen) it first leaves the row upwards, turning right downwards.
const int TURN_ROWS = 6;
// The rocks are followed this many steps past the first field's start: past its hit, where a craft
// that turned away in time lives on (rocks touch only the craft and shots, so they go their own
// way whatever the craft does).
const int ROCK_STEPS = 150;

// True when the two colours are the same colour of a 16-bit picture (5, 6 and 5 bits).
bool same_16_bit(Rgb a, Rgb b)
{
    return a.r >> 3 == b.r >> 3 && a.g >> 2 == b.g >> 2 && a.b >> 3 == b.b >> 3;
}

// True when (x, y) lies in the message box.
bool in_box(int x, int y)
{
    return x >= BOX_X0 && x <= BOX_X1 && y >= BOX_Y0 && y <= BOX_Y1;
}

// A pixel a step drew: its place (row after row) and its colour.
struct DrawnPixel {
    size_t at;
    Rgb colour;
};

// The first field of the unseeded opening, played without a window up to its hit: which pixels the
// discs of any step cover, and each step's discs drawn alone (the pixels it drew, outside the
// message box; a picture is set against these only, so that a look at it takes little time). Its
// rocks are followed on for ROCK_STEPS steps: the centre of each as the step's picture shows it.
struct FirstField {
    std::vector<char> trails;
    std::vector<std::vector<DrawnPixel>> steps;
    std::vector<std::vector<DrawnPixel>> rock_centres;

    // Plays the field, drawing after every step as each pass would.
    FirstField() : trails(static_cast<size_t>(WINDOW_W) * WINDOW_H, 0)
    {
        headless_allegro(16);
        arcade_srand(1);
        set_field_size(WINDOW_W, WINDOW_H);
        hue = 0.0f;
        init();
        TestBitmap alone(WINDOW_W, WINDOW_H, 16);
        for (int step = 0; step < FIRST_HIT_STEP; step++) {
            if (step > 0 && !logic())
                ADD_FAILURE() << "the opening replayed without a window was hit early, in step " << step;
            clear_bitmap(alone);
            draw(alone);
            std::vector<DrawnPixel> drawn;
            for (int y = 0; y < WINDOW_H; y++)
                for (int x = 0; x < WINDOW_W; x++) {
                    const Rgb c = pixel_rgb(alone, x, y);
                    const size_t at = static_cast<size_t>(y) * WINDOW_W + x;
                    if (c == BLACK)
                        continue;
                    trails[at] = 1;
                    if (!in_box(x, y))
                        drawn.push_back(DrawnPixel{at, c});
                }
            steps.push_back(std::move(drawn));
        }
        if (logic())
            ADD_FAILURE() << "the opening replayed without a window was not hit in step " << FIRST_HIT_STEP;
        follow_rocks(alone);
    }

    // Replays the field's start again and moves its rocks on for ROCK_STEPS steps, past the hit as
    // if the craft were elsewhere, keeping the centres of the rocks of each step where the step's
    // picture shows a rock (not the craft left in the middle).
    void follow_rocks(TestBitmap &bmp)
    {
        arcade_srand(1);
        hue = 0.0f;
        init();
        for (int step = 0; step < ROCK_STEPS; step++) {
            if (step > 0) {
                steer_fire_and_phase();
                for (auto it = std::next(rocks.begin()); it != rocks.end(); ++it)
                    move_and_wrap(*it);
            }
            clear_bitmap(bmp);
            draw(bmp);
            std::vector<DrawnPixel> centres;
            for (auto it = std::next(rocks.begin()); it != rocks.end(); ++it) {
                const int x = static_cast<int>(it->x), y = static_cast<int>(it->y);
                if (std::abs(x - CRAFT_X) > CRAFT_RADIUS + 1 || std::abs(y - CRAFT_Y) > CRAFT_RADIUS + 1)
                    centres.push_back(DrawnPixel{static_cast<size_t>(y) * WINDOW_W + x, pixel_rgb(bmp, x, y)});
            }
            rock_centres.push_back(std::move(centres));
        }
    }

    // The last step whose rocks all show their colours at their centres in the picture (all but
    // `missing_allowed` of them, which a shot may have split); -1 when none does (another field, or this one beyond ROCK_STEPS). The rocks are drawn over the craft,
    // so wherever the craft went the rocks' centres show them.
    int rocks_step(const WindowShot &s, size_t missing_allowed = 0) const
    {
        if (s.pixels.size() != trails.size())
            return -1;
        for (int k = static_cast<int>(rock_centres.size()) - 1; k >= 0; k--) {
            size_t missing = 0;
            for (size_t i = 0; i < rock_centres[k].size() && missing <= missing_allowed; i++)
                missing += !same_16_bit(s.pixels[rock_centres[k][i].at], rock_centres[k][i].colour);
            if (missing <= missing_allowed)
                return k;
        }
        return -1;
    }

    // The pixels lit in the picture where no step of the field drew, outside the message box.
    int lit_off_the_trails(const WindowShot &s) const
    {
        int n = 0;
        for (int y = 0; y < WINDOW_H; y++)
            for (int x = 0; x < WINDOW_W; x++)
                n += !in_box(x, y) && s.at(x, y) != BLACK && !trails[static_cast<size_t>(y) * WINDOW_W + x];
        return n;
    }

    // The last step whose discs all show in the picture in their colours (outside the message box),
    // as the last pass drew them over the trails; -1 when none does.
    int step_on_top(const WindowShot &s) const
    {
        if (s.pixels.size() != trails.size())
            return -1;
        for (int k = static_cast<int>(steps.size()) - 1; k >= 0; k--) {
            bool all = true;
            for (size_t i = 0; i < steps[k].size() && all; i++)
                all = same_16_bit(s.pixels[steps[k][i].at], steps[k][i].colour);
            if (all)
                return k;
        }
        return -1;
    }
};

// The offsets of a disc of the craft's radius, and of the ring just outside it.
struct CraftShape {
    std::vector<std::pair<int, int>> disc, ring;

    // Draws the disc without a window and reads its pixels and those that touch it.
    CraftShape()
    {
        headless_allegro(16);
        const int r = CRAFT_RADIUS, c = CRAFT_RADIUS + 2;
        TestBitmap bmp(2 * c + 1, 2 * c + 1, 16);
        circlefill(bmp, c, c, r, makecol(255, 255, 255));
        auto lit = [&](int x, int y) { return pixel_rgb(bmp, x, y) != BLACK; };
        for (int y = 1; y < 2 * c; y++)
            for (int x = 1; x < 2 * c; x++) {
                if (lit(x, y))
                    disc.emplace_back(x - c, y - c);
                else if (lit(x - 1, y) || lit(x + 1, y) || lit(x, y - 1) || lit(x, y + 1))
                    ring.emplace_back(x - c, y - c);
            }
    }
};

// The craft's shape, read once.
const CraftShape &craft_shape()
{
    static const CraftShape shape;
    return shape;
}

// True when a disc of the craft's size stands whole at (x, y) in one colour, not inside a larger
// area of that colour: the craft as the last pass drew it (rocks are larger, shots smaller).
bool craft_disc_at(const WindowShot &s, const CraftShape &shape, int x, int y)
{
    const Rgb c = s.at(x, y);
    if (c == BLACK)
        return false;
    for (auto [dx, dy] : shape.disc)
        if (s.at(x + dx, y + dy) != c)
            return false;
    size_t other = 0;
    for (auto [dx, dy] : shape.ring)
        other += s.at(x + dx, y + dy) != c;
    return other * 2 >= shape.ring.size();
}

// The row of the craft's disc where it shows off its starting row (by TURN_ROWS or more) within
// `reach` pixels of the middle; -1 when it shows nowhere off it.
int craft_off_its_row(const WindowShot &s, int reach)
{
    const CraftShape &shape = craft_shape();
    const int margin = CRAFT_RADIUS + 2;
    for (int y = std::max(margin, CRAFT_Y - reach); y <= std::min(WINDOW_H - 1 - margin, CRAFT_Y + reach); y++)
        for (int x = std::max(margin, CRAFT_X - reach); x <= std::min(WINDOW_W - 1 - margin, CRAFT_X + reach); x++)
            if (std::abs(y - CRAFT_Y) >= TURN_ROWS && craft_disc_at(s, shape, x, y))
                return y;
    return -1;
}

// True when the message box holds the hit message's black and white only, with its letters.
bool hit_message_shown(const WindowShot &s)
{
    int white = 0;
    for (int y = BOX_Y0; y <= BOX_Y1; y++)
        for (int x = BOX_X0; x <= BOX_X1; x++) {
            Rgb c = s.at(x, y);
            if (c != BLACK && c != Rgb{255, 255, 255})
                return false;
            white += c != BLACK;
        }
    return white > 0;
}

// The first field (the craft still in the middle): nothing off its trails, the discs of one of its
// steps whole on top.
bool first_field_shown(const FirstField &field, const WindowShot &s)
{
    return s.at(CRAFT_X, CRAFT_Y) != BLACK && field.lit_off_the_trails(s) == 0 && field.step_on_top(s) >= 0;
}

// The opening's first field, worked out once.
const FirstField &first_field()
{
    static const FirstField field;
    return field;
}

// Plays the first field and reads the craft's shape before the first start: the field is hit
// about a second after the window shows, too soon for either to be worked out meanwhile.
void prepare_field()
{
    first_field();
    craft_shape();
}

// The farthest the craft can be from the middle after the steps: its speed grows by SPEED_STEP a
// step up to TOP_SPEED; with its radius.
int craft_reach(int steps)
{
    double far = CRAFT_RADIUS;
    for (int i = 1; i <= steps; i++)
        far += std::min(i * SPEED_STEP, TOP_SPEED);
    return static_cast<int>(std::ceil(far)) + 1;
}

// Waits for a picture of the opening's first field.
void rockfield_first_picture(ProgramStart &s)
{
    const FirstField &field = first_field();
    WindowShot shot = s.wait_for([&](const WindowShot &p) { return first_field_shown(field, p); }, FIRST_PICTURE_MS);
    ASSERT_TRUE(first_field_shown(field, shot))
        << "the opening's first field never showed: in the last picture " << field.lit_off_the_trails(shot)
        << " pixels are lit off its trails, the discs of step " << field.step_on_top(shot)
        << " are whole on top (-1: of none), the middle is " << shot.at(CRAFT_X, CRAFT_Y) << " (picture in "
        << s.keep_picture(shot, "first") << ")";
    s.first_picture_seen();
}

// Holds Up and the turn until the craft's disc shows off its starting row while the first field's
// rocks still show, and expects it above the row for Left, below it for Right. The field is hit
// about a second after it starts, and the fields after a hit are mostly hit while catching up on
// the ticks of the pause, unseen, so that no later picture tells the turn for sure: where the
// program can be stopped (a page stands still, hidden, from its first picture on) the keys are
// pressed while it is, so that its first steps after take them however busy the machine. The craft
// is looked for wherever it can have gone by the step the rocks show.
void craft_turns(ProgramStart &s, KeySym turn)
{
    const FirstField &field = first_field();
    const bool left = turn == XK_Left;
    const char *name = left ? "Left" : "Right";
    WindowShot shot = s.hold_keys_from_a_standstill_until(
        {XK_Up, turn},
        [&](const WindowShot &p) {
            const int step = field.rocks_step(p);
            return step < 0 || hit_message_shown(p) || craft_off_its_row(p, craft_reach(step)) >= 0;
        },
        INPUT_MS);
    const int step = field.rocks_step(shot);
    const int row = step < 0 ? -1 : craft_off_its_row(shot, craft_reach(step));
    const bool hit_first = row < 0 && hit_message_shown(shot);
    if (hit_first || step < 0 || row < 0) {
        const std::string picture = " (picture in " + s.keep_picture(shot, "turn") + ")";
        ASSERT_FALSE(hit_first) << "the first field was hit before the craft left its row: Up and " << name
                                << " were not taken in time" << picture;
        ASSERT_GE(step, 0) << "a picture other than the first field's first " << ROCK_STEPS
                           << " steps showed: its rocks are not there" << picture;
        FAIL() << "Up and " << name << " were not taken: by step " << step << " the craft never left its row"
               << picture;
    }
    s.input_seen();
    if (left)
        EXPECT_LT(row, CRAFT_Y) << "the craft left its row downwards in step " << step
                                << ": it turned right, not left (picture in " << s.keep_picture(shot, "turn") << ")";
    else
        EXPECT_GT(row, CRAFT_Y) << "the craft left its row upwards in step " << step
                                << ": it turned left, not right (picture in " << s.keep_picture(shot, "turn") << ")";
}

// Up and Left, the one input of the program's start.
void rockfield_left_turns_the_craft(ProgramStart &s)
{
    craft_turns(s, XK_Left);
}

// Left and Right with Up: the craft turns one way, then the other.
void left_turns_the_craft(ProgramStart &s)
{
    craft_turns(s, XK_Left);
}
void right_turns_the_craft(ProgramStart &s)
{
    craft_turns(s, XK_Right);
}

// The step by which a craft that sped up has left the middle by far more than its radius, and
// before which the first field is not hit; before SHOT_CLEAR_STEP no rock covers the craft.
const int MOVED_BY_STEP = 25;
const int SHOT_CLEAR_STEP = 15;
// The rocks a shot may have split: the first field's others still show where they were.
const size_t SPLIT_ROCKS = 3;

// True when the craft's disc stands whole at the middle, where it starts.
bool craft_in_the_middle(const WindowShot &s)
{
    return craft_disc_at(s, craft_shape(), CRAFT_X, CRAFT_Y);
}

// Holds the keys from a standstill (the first one by the pad's stick where it is a direction)
// until a pixel lights off the first field's trails, or its rocks reach MOVED_BY_STEP, or another
// field shows (all but SPLIT_ROCKS of its rocks elsewhere); gives the last picture and its step.
WindowShot hold_in_the_first_field(ProgramStart &s, std::initializer_list<KeySym> keys, int *step)
{
    const FirstField &field = first_field();
    WindowShot shot = s.hold_keys_from_a_standstill_until(
        keys,
        [&](const WindowShot &p) {
            const int k = field.rocks_step(p, SPLIT_ROCKS);
            return k < 0 || k >= MOVED_BY_STEP || field.lit_off_the_trails(p) > 0;
        },
        INPUT_MS);
    *step = field.rocks_step(shot, SPLIT_ROCKS);
    return shot;
}

// Up alone: the craft speeds up from rest and leaves the middle, lighting pixels off the first
// field's trails.
void up_speeds_the_craft_up(ProgramStart &s)
{
    int step;
    const WindowShot shot = hold_in_the_first_field(s, {XK_Up}, &step);
    ASSERT_GT(first_field().lit_off_the_trails(shot), 0)
        << "Up was not taken: by step " << step << " the craft had not left the middle (picture in "
        << s.keep_picture(shot, "up") << ")";
    ASSERT_GE(step, 0) << "another field showed (picture in " << s.keep_picture(shot, "up") << ")";
    s.input_seen();
    EXPECT_FALSE(craft_in_the_middle(shot)) << "the craft still stands in the middle (picture in "
                                            << s.keep_picture(shot, "up") << ")";
}

// Down held with Up: each step's speeding up is taken back, so the craft stays in the middle until
// the first field's rocks reach MOVED_BY_STEP (Up alone takes it 30 pixels away by then).
void down_slows_the_craft(ProgramStart &s)
{
    int step;
    const WindowShot shot = hold_in_the_first_field(s, {XK_Down, XK_Up}, &step);
    const int off = first_field().lit_off_the_trails(shot);
    ASSERT_EQ(off, 0) << "Down did not slow the craft: with Up it left the middle by step " << step << ", " << off
                      << " pixels off the field's trails (picture in " << s.keep_picture(shot, "down") << ")";
    ASSERT_GE(step, MOVED_BY_STEP) << "the first field's rocks never reached step " << MOVED_BY_STEP
                                   << " (picture in " << s.keep_picture(shot, "down") << ")";
    s.input_seen();
}

// Fire alone: a shot leaves the craft, which stays in the middle, lighting pixels off the first
// field's trails (or its rock's fragments do) while the field's other rocks go on.
void fire_fires_a_shot(ProgramStart &s)
{
    int step;
    const WindowShot shot = hold_in_the_first_field(s, {XK_space}, &step);
    ASSERT_GT(first_field().lit_off_the_trails(shot), 0)
        << "Fire was not taken: by step " << step << " no shot had left the craft (picture in "
        << s.keep_picture(shot, "fire") << ")";
    ASSERT_GE(step, 0) << "another field showed (picture in " << s.keep_picture(shot, "fire") << ")";
    s.input_seen();
    if (step < SHOT_CLEAR_STEP)
        EXPECT_TRUE(craft_in_the_middle(shot)) << "the craft left the middle by step " << step
                                               << ": something other than a shot moved (picture in "
                                               << s.keep_picture(shot, "fire") << ")";
}

// Quit: the program ends with status 0.
void quit_ends_it(ProgramStart &s)
{
    s.end_with_escape();
}

} // namespace

// The game's programs, each with its first picture and its input.
const std::vector<CheckedProgram> CHECKED_PROGRAMS = {
    {"rockfield", "rockfield", prepare_field, rockfield_first_picture, "Up and Left", rockfield_left_turns_the_craft,
     true},
};

// Every control of the program and its effect.
const std::vector<ControlCheck> CONTROL_CHECKS = {
    {"rockfield", "▲", "up", XK_Up, "the craft speeds up from rest", up_speeds_the_craft_up},
    {"rockfield", "▼", "down", XK_Down, "with ▲ held, the craft stays at rest", down_slows_the_craft},
    {"rockfield", "◀", "left", XK_Left, "with ▲ held, the craft turns left", left_turns_the_craft},
    {"rockfield", "▶", "right", XK_Right, "with ▲ held, the craft turns right", right_turns_the_craft},
    {"rockfield", "Fire", "a", XK_space, "a shot leaves the craft", fire_fires_a_shot},
    {"rockfield", "Quit", "back", XK_Escape, "the program ends with status 0", quit_ends_it},
};
