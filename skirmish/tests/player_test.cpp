// The player's movement and firing, the angle helpers, the opening arena and the order of a pass.

#include "arena_fixture.h"

#include <climits>
#include <vector>

namespace {

struct MoveCase {
    const char *name;
    int x0, y0;
    std::vector<int> keys;
    int passes;
    int x1, y1;
};

// Each case starts the player at (x0, y0), holds its keys for the given passes and expects (x1,
// y1). Every held key moves the player one pixel per pass, so 3 passes give 3 pixels. The walls
// hold it within columns 0 to 640 and rows 0 to 480, both ends included. Keys are applied in the
// order W, S and A, D. At row 0, W is held at 0 and S then takes the player to 1. On every later
// pass, W takes it back to 0 and S to 1 again, so it rests at 1.
const MoveCase WALLED_MOVES[] = {
    {"W moves up", 320, 240, {KEY_W}, 3, 320, 237},
    {"S moves down", 320, 240, {KEY_S}, 3, 320, 243},
    {"A moves left", 320, 240, {KEY_A}, 3, 317, 240},
    {"D moves right", 320, 240, {KEY_D}, 3, 323, 240},
    {"W stays at row 0", 320, 0, {KEY_W}, 5, 320, 0},
    {"S stops at row 480", 320, 477, {KEY_S}, 5, 320, 480},
    {"A stops at column 0", 2, 240, {KEY_A}, 5, 0, 240},
    {"D stops at column 640", 637, 240, {KEY_D}, 5, 640, 240},
    {"W and S cancel", 320, 240, {KEY_W, KEY_S}, 5, 320, 240},
    {"A and D cancel", 320, 240, {KEY_A, KEY_D}, 5, 320, 240},
    {"W and S at row 0 move to 1 first", 320, 0, {KEY_W, KEY_S}, 1, 320, 1},
    {"W and S at row 0 then cancel", 320, 0, {KEY_W, KEY_S}, 6, 320, 1},
    {"A and D at column 0 move to 1 first", 0, 240, {KEY_A, KEY_D}, 1, 1, 240},
    {"A and D at column 0 then cancel", 0, 240, {KEY_A, KEY_D}, 6, 1, 240},
    {"W and S at row 480 cancel", 320, 480, {KEY_W, KEY_S}, 4, 320, 480},
    {"A and D at column 640 cancel", 640, 240, {KEY_A, KEY_D}, 4, 640, 240},
    {"W and D into the top right corner", 638, 1, {KEY_W, KEY_D}, 5, 640, 0},
};

TEST_F(ArenaTest, MovementFollowsTheKeysInOrderWithinTheWalls)
{
    for (const MoveCase &c : WALLED_MOVES) {
        player_x = c.x0;
        player_y = c.y0;
        // The keys stay held for every pass of the case, so each case sets its start position
        // before holding them.
        hold(c.keys);
        for (int i = 0; i < c.passes; i++)
            move_player();
        EXPECT_EQ(player_x, c.x1) << c.name;
        EXPECT_EQ(player_y, c.y1) << c.name;
    }
}

// The passes (counted from 1) on which fire_player made a shot.
std::vector<int> firing_passes(int first, int last)
{
    // The caller numbers the passes, so that one test can continue a count across several calls
    // with the button changed in between.
    std::vector<int> fired;
    for (int pass = first; pass <= last; pass++) {
        // A shot is seen only as the projectile list growing during the call.
        size_t before = Projectile::projectiles.size();
        fire_player();
        if (Projectile::projectiles.size() > before)
            fired.push_back(pass);
    }
    return fired;
}

// The count starts at 0 and drops by one each pass, so the first pass cannot fire. It fires on
// pass 2, once the count is below zero. Firing sets the count to 200, and the same pass takes one
// off, giving 199. It is next below zero on pass 203, and then on 404. At pass 500 it stands at
// 199 - 96 = 103.
TEST_F(ArenaTest, HeldButtonFiresOnPassesTwoThenEvery201)
{
    mouse_x = 600;
    mouse_y = 240;
    mouse_b = 1;
    EXPECT_EQ(firing_passes(1, 500), (std::vector<int>{2, 203, 404}));
    EXPECT_EQ(player_cooldown, 200 - (500 - 404) - 1);
}

TEST_F(ArenaTest, OnlyTheLeftButtonFires)
{
    // Only button value 1 fires, so with 2 the count simply runs from 0 down to -300 over the 300
    // passes.
    mouse_b = 2;
    EXPECT_TRUE(firing_passes(1, 300).empty());
    EXPECT_EQ(player_cooldown, -300);
}

TEST_F(ArenaTest, PressAfterALongReleaseFiresAtOnce)
{
    mouse_b = 1;
    EXPECT_EQ(firing_passes(1, 2), (std::vector<int>{2}));
    mouse_b = 0;
    // While the button is released, the count keeps falling below zero. A press 1500 passes later
    // therefore finds it ready and fires on its first pass.
    EXPECT_TRUE(firing_passes(3, 1500).empty());
    EXPECT_LT(player_cooldown, -1000) << "the count runs on below zero";
    mouse_b = 1;
    EXPECT_EQ(firing_passes(1501, 1502), (std::vector<int>{1501}));
}

TEST_F(ArenaTest, CooldownStopsAtTheLowestIntegerAndStaysReady)
{
    // Counting down must stop at INT_MIN rather than wrapping to a large positive value, which
    // would block firing for a long time.
    player_cooldown = INT_MIN + 1;
    firing_passes(1, 3);
    EXPECT_EQ(player_cooldown, INT_MIN);
    mouse_b = 1;
    EXPECT_EQ(firing_passes(4, 4), (std::vector<int>{4}));
    EXPECT_EQ(player_cooldown, PLAYER_FIRE_COOLDOWN - 1);
}

struct AimCase {
    int dx, dy;
    int angle;
};

TEST_F(ArenaTest, ShotLeavesTheCentreAtTheAimAngleOfThePointer)
{
    // Angles use 256 units to the turn, with y growing downwards, so a pointer straight below
    // gives 64 and one straight above gives -64. A pointer on the player's centre gives 0, and the
    // pointer straight left gives 128 rather than -128.
    const AimCase cases[] = {
        {0, 0, 0},     {100, 0, 0},    {0, 100, 64},   {-100, 0, 128}, {0, -100, -64},
        {100, 100, 32}, {-100, 100, 96}, {-100, -100, -96}, {100, -100, -32}, {1, 0, 0},
        {41, -1, 0},    {-41, 1, 128},   {-1, -41, -64},
    };
    for (const AimCase &c : cases) {
        // Each case starts from a reset arena so that the single listed shot is the one just
        // fired.
        reset_arena();
        player_x = 200;
        player_y = 150;
        // With the count already below zero, the first call fires.
        player_cooldown = -1;
        mouse_x = 200 + c.dx;
        mouse_y = 150 + c.dy;
        mouse_b = 1;
        fire_player();
        ASSERT_EQ(Projectile::projectiles.size(), 1u);
        const Projectile *p = Projectile::projectiles[0];
        EXPECT_EQ(p->heading, c.angle) << "pointer offset " << c.dx << ", " << c.dy;
        EXPECT_TRUE(p->friendly);
        // The shot starts at the player's whole-pixel centre, stored as a float.
        EXPECT_EQ(p->x, 200.0f);
        EXPECT_EQ(p->y, 150.0f);
    }
}

struct AimAngleCase {
    double dx, dy;
    double library; // the library's fixed-point arctangent, in angle units
    int angle;
};

TEST_F(ArenaTest, AimAngleRoundsTheLibraryArctangentHalvesUp)
{
    const AimAngleCase cases[] = {
        {1000, 1000, 32, 32},
        {0, 0, 0, 0},
        {-5, 0, 128, 128},
        {10, 3, 12, 12},
        {3, -1, -13, -13},
        {41, -1, -0.5, 0},      // rounded down it would be -1
        {-41, 1, 127.5, 128},   // cut towards zero it would be 127
        {1, 41, 63.5, 64},
        {-1, -41, -64.5, -64},  // the exact arctangent, -64.54, would round to -65
        {150.5, -0.25, -0.5, 0}, // an enemy's aim is a float displacement
        {100000, 0, 0, 0},      // far beyond the fixed-point range: clamped, not wrapped
        {0, -100000, -64, -64},
    };
    for (const AimAngleCase &c : cases) {
        // The arctangent takes dy first, then dx, and both are turned into 16.16 fixed point,
        // where values beyond the range are clamped.
        fixed library = fixatan2(ftofix(c.dy), ftofix(c.dx));
        // This assert checks the library's own result before aim_angle is judged, so that a
        // different library value stops the case.
        ASSERT_EQ(fixtof(library), c.library) << c.dx << ", " << c.dy;
        EXPECT_EQ(aim_angle(c.dx, c.dy), c.angle) << c.dx << ", " << c.dy;
        EXPECT_EQ(aim_angle(c.dx, c.dy), fixtoi(library)) << c.dx << ", " << c.dy;
    }
}

TEST_F(ArenaTest, UnitVectorsComeFromTheLibraryTablesForEveryAngle)
{
    double c, s;
    unit_vector(0, &c, &s);
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(s, 0.0);
    unit_vector(64, &c, &s);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(s, 1.0);
    unit_vector(128, &c, &s);
    EXPECT_EQ(c, -1.0);
    unit_vector(-64, &c, &s);
    EXPECT_EQ(s, -1.0);
    // The loop covers every angle from -128 to 255. Multiplying by 65536 turns a whole angle into
    // 16.16 fixed point, and the exact equality holds because unit_vector reads the same tables.
    for (int a = -128; a <= 255; a++) {
        unit_vector(a, &c, &s);
        EXPECT_EQ(c, fixtof(fixcos(a * 65536))) << a;
        EXPECT_EQ(s, fixtof(fixsin(a * 65536))) << a;
    }
}

TEST_F(ArenaTest, OpeningArenaIsDrawnXYHeadingFromTheUnseededSequence)
{
    player_x = 5;
    player_hp = 3;
    score = 700;
    player_cooldown = 50;
    new Projectile(false, 1, 1, 0);
    // start_arena must overwrite the player, score and cooldown set above, and must empty the
    // projectile list, including the shot made just before.
    start_arena();
    EXPECT_EQ(player_x, 320);
    EXPECT_EQ(player_y, 240);
    EXPECT_EQ(player_hp, 100);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(player_cooldown, 0);
    EXPECT_TRUE(Projectile::projectiles.empty());
    ASSERT_EQ(Enemy::enemies.size(), 10u);
    // The first three numbers of the unseeded sequence are 16838, 5758 and 10113.
    EXPECT_EQ(Enemy::enemies[0]->x, 16838 % 640);
    EXPECT_EQ(Enemy::enemies[0]->y, 5758 % 480);
    EXPECT_EQ(Enemy::enemies[0]->heading, 10113 % 256);

    // Reseeding with 1 replays the unseeded sequence, as the first enemy's checks above show. Each
    // enemy then draws its x, its y and its heading in that order.
    arcade_srand(1);
    for (const Enemy *e : Enemy::enemies) {
        int x = arcade_rand() % 640;
        int y = arcade_rand() % 480;
        int heading = arcade_rand() % 256;
        EXPECT_EQ(e->x, static_cast<float>(x));
        EXPECT_EQ(e->y, static_cast<float>(y));
        EXPECT_EQ(e->heading, heading);
        EXPECT_EQ(e->cooldown, 200);
    }
}

TEST_F(ArenaTest, APassMovesFiresThenEnemiesThenShots)
{
    // The aim errors of the enemy's shot, drawn as it fires.
    const unsigned seed = 4242;
    // The enemy's two aim errors are drawn here in advance, each from -39 to 40. The same seed is
    // set again before the pass, so that logic_step draws these same two numbers.
    arcade_srand(seed);
    int ox = 40 - arcade_rand() % 80;
    int oy = 40 - arcade_rand() % 80;

    // Heading down, the enemy ends its step straight above the moved player's column, 5 rows
    // above the player once its error is added: aimed from where the player was before its move
    // (column 320) the shot would take another angle.
    Enemy *e = enemy_at(static_cast<float>(320 + ox), static_cast<float>(235 + oy) - 0.15f, 64);
    e->cooldown = 0; // fires on this pass
    hold({KEY_D});
    mouse_x = 600;
    mouse_y = 241; // aimed from (321, 240) after the move: angle 0
    mouse_b = 1;
    player_cooldown = -1;
    arcade_srand(seed);
    logic_step();
    EXPECT_EQ(player_x, 321);
    ASSERT_EQ(Projectile::projectiles.size(), 2u);
    const Projectile *mine = Projectile::projectiles[0];
    const Projectile *theirs = Projectile::projectiles[1];
    EXPECT_TRUE(mine->friendly);
    EXPECT_FALSE(theirs->friendly);
    // The player fires from (321, 240) after its move. The shot then takes one step at angle 0,
    // ending at 322.
    EXPECT_EQ(mine->x, 322.0f) << "the new shot takes its first step in the same pass";
    EXPECT_EQ(mine->y, 240.0f);
    // One enemy step at heading 64 adds 0.15 to its y, computed in double and stored as a float.
    EXPECT_EQ(e->y, static_cast<float>(static_cast<float>(235 + oy) - 0.15f + 0.15));
    EXPECT_EQ(player_cooldown, 199);

    // The enemy aimed at the moved player, and its shot stepped once from the enemy's cut centre.
    int aim = aim_angle(ox + (321 - e->x), oy + (240 - e->y));
    // This guards the test itself: if both aims were equal, the check on the shot's heading could
    // not tell the order of the steps.
    ASSERT_NE(aim, aim_angle(ox + (320 - e->x), oy + (240 - e->y))) << "the player's move must show in the aim";
    EXPECT_EQ(theirs->heading, aim) << "the enemies aim after the player moved";
    double c, s;
    unit_vector(aim, &c, &s);
    // The enemy's shot starts from the enemy's centre cut to whole pixels, then takes one step
    // along its heading.
    EXPECT_EQ(theirs->x, static_cast<float>(static_cast<int>(e->x) + c))
        << "the enemy's new shot takes its first step in the same pass";
    EXPECT_EQ(theirs->y, static_cast<float>(static_cast<int>(e->y) + s))
        << "the enemy's new shot takes its first step in the same pass";
}

TEST_F(ArenaTest, EveryEnemyActsOnceInEveryPass)
{
    // Ten enemies well inside, with ten different headings; three passes move each three steps
    // and count each cooldown down by three.
    const int headings[] = {0, 64, 128, 192, 31, 77, 100, 150, 200, 250};
    // The enemies are spaced 40 and 25 pixels apart, so no enemy leaves the arena or meets another
    // in three passes.
    for (int i = 0; i < 10; i++)
        enemy_at(100.0f + 40 * i, 100.0f + 25 * i, headings[i]);
    for (int pass = 0; pass < 3; pass++)
        logic_step();
    ASSERT_EQ(Enemy::enemies.size(), 10u);
    for (int i = 0; i < 10; i++) {
        const Enemy *e = Enemy::enemies[i];
        double c, s;
        unit_vector(headings[i], &c, &s);
        float x = 100.0f + 40 * i, y = 100.0f + 25 * i;
        // The expected place is built step by step, each step stored as a float as the game stores
        // it, so that the exact equality holds.
        for (int step = 0; step < 3; step++) {
            x = static_cast<float>(x + ENEMY_SPEED * c);
            y = static_cast<float>(y + ENEMY_SPEED * s);
        }
        EXPECT_EQ(e->x, x) << "enemy " << i << " of 10";
        EXPECT_EQ(e->y, y) << "enemy " << i << " of 10";
        // A cooldown of 200 counted down three times gives 197, so no enemy fires in these passes.
        EXPECT_EQ(e->cooldown, 197) << "enemy " << i << " of 10";
    }
}

} // namespace
