// The shots: flight, leaving the arena, the 10 by 50 hit boxes, Pact's removals and the death
// that stops the step.

#include "arena_fixture.h"

#include <algorithm>
#include <vector>

namespace {

TEST_F(ArenaTest, ANewShotIsListedLastWithItsFields)
{
    // Each new projectile is appended to the shared list, in the order of creation.
    new Projectile(false, 1, 2, 3);
    Projectile *p = new Projectile(true, 10.5f, 20.25f, -17);
    ASSERT_EQ(Projectile::projectiles.size(), 2u);
    EXPECT_EQ(Projectile::projectiles.back(), p);
    EXPECT_TRUE(p->friendly);
    EXPECT_EQ(p->x, 10.5f);
    EXPECT_EQ(p->y, 20.25f);
    // The heading is kept as given, negative values included.
    EXPECT_EQ(p->heading, -17);
}

TEST_F(ArenaTest, ShotsFlyOnePixelAlongTheHeading)
{
    const int headings[] = {0, 64, -64, 128, 32, -100};
    for (int h : headings) {
        Projectile *p = new Projectile(false, 300.0f, 200.0f, h);
        // act returns true while the shot is still in the arena after its step.
        ASSERT_TRUE(p->act());
        double c, s;
        unit_vector(h, &c, &s);
        // The step is the unit vector added in double, then stored as a float.
        EXPECT_EQ(p->x, static_cast<float>(300.0 + c)) << h;
        EXPECT_EQ(p->y, static_cast<float>(200.0 + s)) << h;
    }
}

struct LeaveCase {
    float x, y;
    int heading;
    bool lives;
};

TEST_F(ArenaTest, ShotsLiveOnTheEdgeAndEndBeyondIt)
{
    // A shot survives a step that ends exactly on the edge, such as 639 to 640 or 1 to 0. A step
    // that ends beyond the edge, such as 640 to 641 or 0 to -1, removes it.
    const LeaveCase cases[] = {
        {639, 100, 0, true},  {640, 100, 0, false}, {1, 100, 128, true},  {0, 100, 128, false},
        {100, 479, 64, true}, {100, 480, 64, false}, {100, 1, -64, true}, {100, 0, -64, false},
    };
    for (const LeaveCase &c : cases) {
        new Projectile(false, c.x, c.y, c.heading);
        Projectile::Pact();
        EXPECT_EQ(Projectile::projectiles.size(), c.lives ? 1u : 0u)
            << "from " << c.x << ", " << c.y << " heading " << c.heading;
        reset_arena();
    }
}

TEST_F(ArenaTest, AShotBeyondTheWallLeavesBeforeItCanHit)
{
    // Both targets stand on the right wall, their boxes reaching beyond it; each shot steps from
    // 640 to 641, inside the box but beyond the wall.
    for (bool friendly : {false, true}) {
        reset_arena();
        // Both the player and the enemy stand on the right wall. A step to 641 lies inside their
        // boxes, but the arena check comes first and removes the shot unhit.
        player_x = 640;
        Enemy *e = enemy_at(640.0f, 240.0f, 0);
        new Projectile(friendly, 640.0f, 240.0f, 0);
        Projectile::Pact();
        EXPECT_TRUE(Projectile::projectiles.empty()) << friendly;
        EXPECT_EQ(player_hp, 100) << friendly;
        EXPECT_EQ(score, 0) << friendly;
        ASSERT_EQ(Enemy::enemies.size(), 1u);
        EXPECT_EQ(Enemy::enemies[0], e) << friendly;
    }
}

struct BoxCase {
    float dx, dy; // the shot's place after its step, from the target's centre
    bool hit;
};

// The box is open on every side: a shot hits when its x is less than 10 from the target's centre
// and its y is less than 50. So 9.5 and 49.5 hit, while 10 and 50 miss.
const BoxCase BOX_CASES[] = {
    {5, -40, true},    {10, 0, false}, {-10, 0, false},   {9.5f, 0, true},   {-9.5f, -49.5f, true},
    {0, 49.5f, true},  {0, 50, false}, {0, -50, false},   {0, 0, true},      {20, 20, false},
};

TEST_F(ArenaTest, PlayerShotKillsTheEnemyWhoseOpenBoxHoldsIt)
{
    for (const BoxCase &c : BOX_CASES) {
        reset_arena();
        enemy_at(300.0f, 200.0f, 0);
        // Heading 64 moves straight down by exactly one pixel.
        new Projectile(true, 300.0f + c.dx, 200.0f + c.dy - 1.0f, 64);
        Projectile::Pact();
        EXPECT_EQ(score, c.hit ? 100 : 0) << c.dx << ", " << c.dy;
        EXPECT_EQ(Projectile::projectiles.size(), c.hit ? 0u : 1u) << c.dx << ", " << c.dy;
        // A kill leaves the enemy count unchanged, so the list still holds one enemy after a hit.
        ASSERT_EQ(Enemy::enemies.size(), 1u);
    }
}

TEST_F(ArenaTest, EnemyShotCostsAHitPointInsideThePlayersBox)
{
    for (const BoxCase &c : BOX_CASES) {
        reset_arena();
        new Projectile(false, 320.0f + c.dx, 240.0f + c.dy - 1.0f, 64);
        Projectile::Pact();
        EXPECT_EQ(player_hp, c.hit ? 99 : 100) << c.dx << ", " << c.dy;
        EXPECT_EQ(Projectile::projectiles.size(), c.hit ? 0u : 1u) << c.dx << ", " << c.dy;
    }
}

TEST_F(ArenaTest, OnlyTheEarlierOfTwoEnemiesDies)
{
    Enemy *first = enemy_at(300.0f, 200.0f, 0);
    Enemy *second = enemy_at(305.0f, 210.0f, 0);
    // After its step the shot is at (302, 205), inside both boxes. Only the first enemy in the
    // list is hit, and the shot ends with it.
    new Projectile(true, 302.0f, 204.0f, 64);
    Projectile::Pact();
    EXPECT_EQ(score, 100);
    ASSERT_EQ(Enemy::enemies.size(), 2u);
    // The dead enemy's place is closed up, so the second moves to the front and a different enemy
    // is listed last.
    EXPECT_EQ(Enemy::enemies[0], second);
    EXPECT_NE(Enemy::enemies[1], first);
    EXPECT_TRUE(Projectile::projectiles.empty());
}

struct ListCase {
    const char *name;
    std::vector<int> in_box; // the places in the list of the enemies whose boxes hold the shot
    int killed;              // the place of the one that dies
};

TEST_F(ArenaTest, PlayersShotTestsEveryEnemyOfTheListInOrder)
{
    const ListCase cases[] = {
        {"first of five", {0}, 0},          {"second of five", {1}, 1},
        {"middle of five", {2}, 2},         {"fourth of five", {3}, 3},
        {"last of five", {4}, 4},           {"second and fourth hold it", {1, 3}, 1},
        {"fourth and last hold it", {3, 4}, 3}, {"none holds it", {}, -1},
    };
    for (const ListCase &c : cases) {
        reset_arena();
        std::vector<Enemy *> before;
        for (int i = 0; i < 5; i++) {
            bool holds = std::find(c.in_box.begin(), c.in_box.end(), i) != c.in_box.end();
            // An enemy that holds the shot stands just beside it; the others 30 pixels off to the side.
            before.push_back(enemy_at(holds ? 300.0f + i : 330.0f + 20 * i, 200.0f, 0));
        }
        new Projectile(true, 302.0f, 199.0f, 64);
        Projectile::Pact();
        EXPECT_EQ(score, c.killed >= 0 ? 100 : 0) << c.name;
        EXPECT_EQ(Projectile::projectiles.size(), c.killed >= 0 ? 0u : 1u) << c.name;
        ASSERT_EQ(Enemy::enemies.size(), 5u) << c.name;
        std::vector<Enemy *> expected = before;
        if (c.killed >= 0)
            expected.erase(expected.begin() + c.killed);
        // Only the surviving original enemies are compared. The enemy listed after them when one
        // dies is a new one.
        EXPECT_EQ(std::vector<Enemy *>(Enemy::enemies.begin(), Enemy::enemies.begin() + expected.size()), expected)
            << c.name << ": the wrong enemy died";
    }
}

struct FractionCase {
    float x, y; // the shot's place after its step
    bool hit;
};

TEST_F(ArenaTest, EnemyHitBoxesStandOnTheirFractionalCentres)
{
    // The enemy stands at (300.4, 200.7): its open box runs from 290.4 to 310.4 and from 150.7 to
    // 250.7. Cut to whole pixels it would run from 290 to 310 and from 150 to 250.
    const FractionCase cases[] = {
        {310.2f, 200.0f, true},  {290.3f, 200.0f, false}, {290.5f, 200.0f, true}, {310.4f, 200.0f, false},
        {300.0f, 250.5f, true},  {300.0f, 150.6f, false}, {300.0f, 150.8f, true}, {300.0f, 250.7f, false},
    };
    for (const FractionCase &c : cases) {
        reset_arena();
        enemy_at(300.4f, 200.7f, 0);
        // Each shot starts one pixel above its judged place and steps straight down.
        new Projectile(true, c.x, c.y - 1.0f, 64);
        Projectile::Pact();
        EXPECT_EQ(score, c.hit ? 100 : 0) << "shot at " << c.x << ", " << c.y;
    }
}

TEST_F(ArenaTest, ShotsPassThroughTheirOwnSide)
{
    enemy_at(100.0f, 100.0f, 0);
    Projectile *theirs = new Projectile(false, 100.0f, 99.0f, 64);
    Projectile *mine = new Projectile(true, 320.0f, 239.0f, 64);
    Projectile::Pact();
    // An enemy's shot passes through an enemy, and the player's shot through the player. Both just
    // take their step.
    EXPECT_EQ(Projectile::projectiles.size(), 2u);
    EXPECT_EQ(theirs->y, 100.0f);
    EXPECT_EQ(mine->y, 240.0f);
    EXPECT_EQ(player_hp, 100);
    EXPECT_EQ(score, 0);
}

TEST_F(ArenaTest, PactDropsNeighboursAndTheNextShotStillActs)
{
    enemy_at(300.0f, 200.0f, 0);
    Projectile *first = new Projectile(false, 100.0f, 100.0f, 0);
    new Projectile(false, 640.0f, 100.0f, 0);   // leaves
    new Projectile(true, 300.0f, 199.0f, 64);   // hits the enemy
    new Projectile(false, 320.0f, 239.0f, 64);  // hits the player
    Projectile *last = new Projectile(false, 50.0f, 50.0f, 0);
    // The leaving shot and the two hitting shots sit next to each other in the list. Removing them
    // must not skip the last shot, which still acts once.
    Projectile::Pact();
    ASSERT_EQ(Projectile::projectiles.size(), 2u);
    EXPECT_EQ(Projectile::projectiles[0], first);
    EXPECT_EQ(Projectile::projectiles[1], last);
    EXPECT_EQ(first->x, 101.0f);
    EXPECT_EQ(last->x, 51.0f) << "the shot after the removed ones acted once";
    EXPECT_EQ(score, 100);
    EXPECT_EQ(player_hp, 99);
}

TEST_F(ArenaTest, SeveralHitsInOnePassEachCount)
{
    for (int i = 0; i < 99; i++)
        new Projectile(false, 320.0f, 239.0f, 64);
    Projectile *later = new Projectile(false, 50.0f, 50.0f, 0);
    // Each of the 99 shots lands on the player and costs one point, from 100 down to 1. Pact still
    // returns true, because the player lives.
    EXPECT_TRUE(Projectile::Pact());
    EXPECT_EQ(player_hp, 1);
    ASSERT_EQ(Projectile::projectiles.size(), 1u);
    EXPECT_EQ(later->x, 51.0f);
}

TEST_F(ArenaTest, TheHundredthHitStopsPactInTheMiddleWithTheDeath)
{
    for (int i = 0; i < 100; i++)
        new Projectile(false, 320.0f, 239.0f, 64);
    Projectile *fatal = Projectile::projectiles.back();
    Projectile *later = new Projectile(false, 50.0f, 50.0f, 0);
    // The hundredth hit brings the points to 0. Pact returns false at once, and the remaining
    // shots do not act.
    EXPECT_FALSE(Projectile::Pact()) << "the death is reported";
    EXPECT_EQ(player_hp, 0);
    // The 99 earlier shots have been removed, but the fatal shot, already stepped to 240, stays
    // listed.
    ASSERT_EQ(Projectile::projectiles.size(), 2u) << "the fatal shot stays listed beside the later one";
    EXPECT_EQ(Projectile::projectiles[0], fatal);
    EXPECT_EQ(fatal->y, 240.0f);
    EXPECT_EQ(Projectile::projectiles[1], later);
    EXPECT_EQ(later->x, 50.0f) << "the shot after the fatal one did not act";
}

struct StepCase {
    const char *name;
    bool open;
    int hp_before;
    bool lives;
    int hp_after;
};

TEST_F(ArenaTest, TheStepReportsWhetherThePlayerLives)
{
    const StepCase cases[] = {
        {"walled, last hit point", false, 1, false, 0},
        {"walled, one left after the hit", false, 2, true, 1},
        {"open, never hurt", true, 1, true, 1},
    };
    for (const StepCase &c : cases) {
        reset_arena();
        // In the open arena enemy shots do not cost points, so the player with 1 point lives and
        // the later shot acts.
        set_open_arena(c.open);
        player_hp = c.hp_before;
        new Projectile(false, 320.0f, 239.0f, 64);
        Projectile *later = new Projectile(false, 50.0f, 50.0f, 0);
        // logic_step returns false when the player dies during the pass. The later shot then never
        // steps and stays at 50.
        EXPECT_EQ(logic_step(), c.lives) << c.name;
        EXPECT_EQ(player_hp, c.hp_after) << c.name;
        EXPECT_EQ(later->x, c.lives ? 51.0f : 50.0f) << c.name;
    }
}

} // namespace
