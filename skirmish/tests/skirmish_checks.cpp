// The arena programs, under Wine or in a browser: a whole frame of the unseeded opening, exactly as
// the game draws it without a window, and D moving the player's disc right.
#include "game_checks.h"

#include <cstdlib>
#include <vector>

#include "headless.h"
#include "picture_digests.h"
#include "skirmish_draw.h"
#include "skirmish_rules.h"
#include "window_readings.h"

namespace {

// The first picture comes within this many passes of the start (250.6 passes a second).
const int LAST_PASS = 2500;
const int POINTER_ATTEMPTS = 5;
const int POINTER_WAIT_MS = 4000;

// The frames of the unseeded opening with no key or button and the pointer on the player (so that
// the walled arena's aiming line hides under the disc), after each pass from 1 to LAST_PASS.
struct Opening {
    std::vector<RowDigests> frames;

    // Plays the opening without a window.
    explicit Opening(bool open)
    {
        start_unseeded_opening(open);
        TestBitmap frame(WINDOW_W, WINDOW_H);
        for (int pass = 1; pass <= LAST_PASS && logic_step(); pass++) {
            draw_frame(frame);
            frames.push_back(row_digests(frame.bmp));
        }
        reset_arena();
    }

    // The first pass whose frame the picture is, row for row; 0 when none is.
    int pass_shown(const WindowShot &s) const
    {
        const RowDigests rows = row_digests(s);
        for (size_t p = 0; p < frames.size(); p++)
            if (frames[p] == rows)
                return static_cast<int>(p) + 1;
        return 0;
    }

    // The pass whose frame has the most rows in common with the picture, and how many rows differ.
    std::string nearest(const WindowShot &s) const
    {
        const RowDigests rows = row_digests(s);
        size_t best = 0, best_same = 0;
        for (size_t p = 0; p < frames.size(); p++) {
            size_t same = 0;
            for (size_t y = 0; y < rows.size(); y++)
                same += frames[p][y] == rows[y];
            if (same > best_same) {
                best = p;
                best_same = same;
            }
        }
        return "the nearest is pass " + std::to_string(best + 1) + ", with " +
               std::to_string(rows.size() - best_same) + " rows differing";
    }
};

// Places the pointer on the player and waits for a frame of the opening; the pointer is led in
// again when the window has not taken it (the walled arena's aiming line then shows it elsewhere).
void expect_opening(ProgramStart &s, const Opening &opening)
{
    WindowShot shot;
    for (int attempt = 0; attempt < POINTER_ATTEMPTS; attempt++) {
        s.place_pointer(WINDOW_W / 2, WINDOW_H / 2);
        shot = s.wait_for([&](const WindowShot &p) { return opening.pass_shown(p) > 0; }, POINTER_WAIT_MS);
        if (opening.pass_shown(shot) > 0)
            break;
    }
    ASSERT_GT(opening.pass_shown(shot), 0) << "no frame of the unseeded opening within " << opening.frames.size()
                                          << " passes ever showed; " << opening.nearest(shot) << " (last picture in "
                                          << s.keep_picture(shot, "first") << ")";
    s.first_picture_seen();
}

// The walled arena's opening, played once.
const Opening &walled_opening()
{
    static const Opening opening(false);
    return opening;
}

// The open arena's opening, played once.
const Opening &open_opening()
{
    static const Opening opening(true);
    return opening;
}

// Plays the openings before the first start.
void prepare_walled()
{
    walled_opening();
}
void prepare_open()
{
    open_opening();
}

// The walled arena: player, aiming line under it, enemies, shots and both texts, as drawn.
void skirmish_walled_first_picture(ProgramStart &s)
{
    expect_opening(s, walled_opening());
}

// The open arena: player, enemies and shots as drawn, with no line and no text.
void skirmish_open_first_picture(ProgramStart &s)
{
    expect_opening(s, open_opening());
}

// Holds D until the disc has moved right of the middle, on its row; where the program can stand
// still, D is pressed while it stands, so that no time passes in play between the opening seen and D.
void skirmish_d_moves_the_disc(ProgramStart &s)
{
    WindowShot moved = s.hold_keys_from_a_standstill_until(
        {XK_d},
        [](const WindowShot &p) {
            Box b = green_box(p);
            return !b.empty() && b.x0 > 310;
        },
        INPUT_MS);
    Box b = green_box(moved);
    ASSERT_TRUE(!b.empty() && b.x0 > 310)
        << "D was not taken: the player's disc never moved right"
        << (b.empty() ? ", and is gone: the player was lost before it moved" : "") << " (last picture in "
        << s.keep_picture(moved, "moved") << ")";
    s.input_seen();
    EXPECT_EQ(b.y0, 230) << "the disc left its row";
    EXPECT_EQ(b.y1, 250) << "the disc left its row";
}

// The player's disc at the start, from (310, 230) to (330, 250); a move is taken once an edge of
// the disc's box is this far past its start.
const int DISC_X0 = 310, DISC_Y0 = 230, DISC_X1 = 330, DISC_Y1 = 250;
const int MOVED_PX = 4;

// A key that moves the disc, and which way on the screen.
struct DiscMove {
    KeySym key;
    const char *name;
    int dx, dy;
};

// True when the disc's box has moved MOVED_PX that way, with no move across.
bool disc_moved(const Box &b, const DiscMove &m)
{
    if (b.empty())
        return false;
    const int x = b.x0 - DISC_X0, y = b.y0 - DISC_Y0;
    return x * m.dx >= MOVED_PX * std::abs(m.dx) && y * m.dy >= MOVED_PX * std::abs(m.dy) && (m.dx != 0 || x == 0) &&
           (m.dy != 0 || y == 0);
}

// Holds the key until the disc has moved, and expects it moved that way only.
void moves_the_disc(ProgramStart &s, const DiscMove &m)
{
    WindowShot moved = s.hold_keys_until(
        {m.key},
        [&](const WindowShot &p) {
            const Box b = green_box(p);
            return !b.empty() && (std::abs(b.x0 - DISC_X0) >= MOVED_PX || std::abs(b.y0 - DISC_Y0) >= MOVED_PX);
        },
        INPUT_MS);
    const Box b = green_box(moved);
    ASSERT_TRUE(!b.empty() && (std::abs(b.x0 - DISC_X0) >= MOVED_PX || std::abs(b.y0 - DISC_Y0) >= MOVED_PX))
        << m.name << " was not taken: the player's disc never moved (last picture in "
        << s.keep_picture(moved, "moved") << ")";
    s.input_seen();
    EXPECT_TRUE(disc_moved(b, m)) << m.name << " moved the disc to (" << b.x0 << ", " << b.y0 << "), from (" << DISC_X0
                                  << ", " << DISC_Y0 << "): the wrong way";
}

// W, A, S and D move the disc up, left, down and right.
void w_moves_the_disc_up(ProgramStart &s)
{
    moves_the_disc(s, {XK_w, "W", 0, -1});
}
void a_moves_the_disc_left(ProgramStart &s)
{
    moves_the_disc(s, {XK_a, "A", -1, 0});
}
void s_moves_the_disc_down(ProgramStart &s)
{
    moves_the_disc(s, {XK_s, "S", 0, 1});
}
void d_moves_the_disc_right(ProgramStart &s)
{
    moves_the_disc(s, {XK_d, "D", 1, 0});
}

// Quit: the program ends with status 0.
void quit_ends_it(ProgramStart &s)
{
    s.end_with_escape();
}

} // namespace

// The game's programs, each with its first picture and its input.
const std::vector<CheckedProgram> CHECKED_PROGRAMS = {
    {"skirmish", "skirmish_r", prepare_walled, skirmish_walled_first_picture, "D", skirmish_d_moves_the_disc},
    {"skirmish", "skirmish", prepare_open, skirmish_open_first_picture, "D", skirmish_d_moves_the_disc},
};

// Every control of the programs and its effect (the walled arena's fire is the finger on its canvas).
const std::vector<ControlCheck> CONTROL_CHECKS = {
    {"skirmish_r", "W", "up", XK_w, "the disc moves up", w_moves_the_disc_up},
    {"skirmish_r", "A", "left", XK_a, "the disc moves left", a_moves_the_disc_left},
    {"skirmish_r", "S", "down", XK_s, "the disc moves down", s_moves_the_disc_down},
    {"skirmish_r", "D", "right", XK_d, "the disc moves right", d_moves_the_disc_right},
    {"skirmish_r", "Quit", "back", XK_Escape, "the program ends with status 0", quit_ends_it},
    {"skirmish", "W", "up", XK_w, "the disc moves up", w_moves_the_disc_up},
    {"skirmish", "A", "left", XK_a, "the disc moves left", a_moves_the_disc_left},
    {"skirmish", "S", "down", XK_s, "the disc moves down", s_moves_the_disc_down},
    {"skirmish", "D", "right", XK_d, "the disc moves right", d_moves_the_disc_right},
    {"skirmish", "Quit", "back", XK_Escape, "the program ends with status 0", quit_ends_it},
};
