// The rock-field program, under Wine or in a browser: the unseeded opening's first field as the
// game draws it without a window, and Left turning the craft, which shows in the path it takes
// under thrust.
#include "game_checks.h"

#include <algorithm>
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
const int CRAFT_SEARCH = 70; // the craft's disc is looked for this far around the middle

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
// message box; a picture is set against these only, so that a look at it takes little time).
struct FirstField {
    std::vector<char> trails;
    std::vector<std::vector<DrawnPixel>> steps;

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

// The row of the craft's disc where it shows off its starting row (by TURN_ROWS or more) near the
// middle; -1 when it shows nowhere off it.
int craft_off_its_row(const WindowShot &s)
{
    const CraftShape &shape = craft_shape();
    for (int y = CRAFT_Y - CRAFT_SEARCH; y <= CRAFT_Y + CRAFT_SEARCH; y++)
        for (int x = CRAFT_X - CRAFT_SEARCH; x <= CRAFT_X + CRAFT_SEARCH; x++)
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

// True when every lit pixel off the first field's trails lies near the middle, where the craft's
// own path goes: the picture is of the first field, whatever the craft did.
bool first_field_around_the_craft(const WindowShot &s)
{
    const FirstField &field = first_field();
    for (int y = 0; y < WINDOW_H; y++)
        for (int x = 0; x < WINDOW_W; x++)
            if (!in_box(x, y) && s.at(x, y) != BLACK && !field.trails[static_cast<size_t>(y) * WINDOW_W + x] &&
                (std::abs(x - CRAFT_X) > CRAFT_SEARCH || std::abs(y - CRAFT_Y) > CRAFT_SEARCH))
                return false;
    return true;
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

// Holds Up and Left until the craft's disc shows off its starting row in the first field, and
// expects it above the row. The keys must be taken within the field's first half second or so: the
// field is hit about a second after it starts, and the fields after a hit are mostly hit while
// catching up on the ticks of the pause, unseen, so that no later picture tells the turn for sure.
void rockfield_left_turns_the_craft(ProgramStart &s)
{
    WindowShot shot = s.hold_keys_until(
        {XK_Up, XK_Left},
        [](const WindowShot &p) {
            return craft_off_its_row(p) >= 0 || hit_message_shown(p) || !first_field_around_the_craft(p);
        },
        INPUT_MS);
    const int row = craft_off_its_row(shot);
    const bool hit_first = row < 0 && hit_message_shown(shot);
    const bool first_field = first_field_around_the_craft(shot);
    if (hit_first || !first_field || row < 0) {
        const std::string picture = " (picture in " + s.keep_picture(shot, "turn") + ")";
        ASSERT_FALSE(hit_first) << "the first field was hit before the craft left its row: Up and Left were not "
                                   "taken in time"
                                << picture;
        ASSERT_TRUE(first_field) << "a picture other than the first field's showed" << picture;
        FAIL() << "Up and Left were not taken: the craft never left its row" << picture;
    }
    s.input_seen();
    EXPECT_LT(row, CRAFT_Y) << "the craft left its row downwards: it turned right, not left (picture in "
                            << s.keep_picture(shot, "turn") << ")";
}

} // namespace

// The game's programs, each with its first picture and its input.
const std::vector<CheckedProgram> CHECKED_PROGRAMS = {
    {"rockfield", "rockfield", prepare_field, rockfield_first_picture, "Up and Left", rockfield_left_turns_the_craft},
};
