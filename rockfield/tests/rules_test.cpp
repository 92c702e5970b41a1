// The rock-field rules without a window: set-up, steering, firing, motion, contact, splits, hits
// and the colour phase.

#include <cmath>
#include <vector>

#include "field_fixture.h"

namespace {

// --- set-up ---

TEST_F(Field, InitPutsTheCraftInTheMiddleAndTwentyRocksOfFiveDrawsEach)
{
    // Both values are set away from their defaults so the checks below show that init resets the
    // shot cooldown to 0 but leaves the colour phase alone.
    hue = 123.0f;
    tts = 7;
    arcade_srand(4242);
    init();
    // One craft record plus twenty rocks, with the craft first in the list and player pointing at
    // it.
    ASSERT_EQ(rocks.size(), 21u);
    EXPECT_EQ(player, &rocks.front());
    const rock &c = *player;
    EXPECT_EQ(c.radius, 5);
    EXPECT_EQ(c.x, 320.0);
    EXPECT_EQ(c.y, 240.0);
    EXPECT_EQ(c.angle, 0.0);
    EXPECT_EQ(c.speed, 0.0);
    EXPECT_EQ(c.ttl, -1);
    EXPECT_EQ(c.type, CRAFT);
    EXPECT_EQ(c.hue_offset, 0.0);
    EXPECT_EQ(tts, 0);
    EXPECT_EQ(hue, 123.0f) << "a new field keeps the colour phase";

    // Reseeding with the same value replays init's draws, so each rock is checked against five
    // numbers taken in the order x, y, speed, angle, hue offset; a draw of 0 would give speed 1,
    // angle 0 and hue offset 0.
    arcade_srand(4242);
    for (int i = 1; i <= 20; i++) {
        const rock &r = at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(r.x, arcade_rand() % 640);
        EXPECT_EQ(r.y, arcade_rand() % 480);
        EXPECT_EQ(r.speed, arcade_rand() / 32767.0 + 1);
        EXPECT_EQ(r.angle, arcade_rand() / 32767.0 * 2 * 3.141592653589793);
        EXPECT_EQ(r.hue_offset, arcade_rand() / 32767.0 * 360);
        EXPECT_EQ(r.radius, 32);
        EXPECT_EQ(r.ttl, -1);
        EXPECT_EQ(r.type, ROCK);
    }
}

// Skipping one number of a fresh seed-77 sequence matches what one plain step used up, so a step
// draws exactly one number even with no shot or split.
TEST_F(Field, EveryStepDrawsOneNumberEvenWhenNothingElseDoes)
{
    arcade_srand(77);
    steps(1);
    int next = arcade_rand();
    arcade_srand(77);
    arcade_rand();
    EXPECT_EQ(next, arcade_rand());
}

// --- steering ---

TEST_F(Field, UpTwentyTimesFromRestEndsJustAboveTwoAndRisesNoFurther)
{
    // Up adds 0.1 per step; twenty doubles of 0.1 summed in a loop land slightly above 2.0 through
    // rounding, and the five extra steps show that Up raises the speed no further from there.
    key[KEY_UP] = 1;
    double expected = 0.0;
    for (int i = 0; i < 20; i++)
        expected += 0.1;
    steps(20);
    EXPECT_EQ(player->speed, expected);
    EXPECT_GT(player->speed, 2.0);
    EXPECT_LT(player->speed, 2.0 + 1e-12);
    steps(5);
    EXPECT_EQ(player->speed, expected);
}

// Three Down steps after three Up steps leave a rounding remainder just above 0, so a fourth Down
// is needed to reach about -0.1, and further Down holds it there while the craft drifts 0.1 px
// back per step.
TEST_F(Field, ThreeUpThenFourDownLeavesAboutMinusATenthAndMoreDownDoesNothing)
{
    key[KEY_UP] = 1;
    steps(3);
    key[KEY_UP] = 0;
    key[KEY_DOWN] = 1;
    steps(3);
    EXPECT_GT(player->speed, 0.0) << "a remainder above 0 is left after the third Down";
    EXPECT_LT(player->speed, 1e-15);
    steps(1);
    EXPECT_NEAR(player->speed, -0.1, 1e-12);
    double backwards = player->speed;
    double x = player->x;
    steps(3);
    EXPECT_EQ(player->speed, backwards);
    EXPECT_NEAR(player->x, x - 0.3, 1e-9) << "the craft drifts backwards";
    key[KEY_DOWN] = 0;
    key[KEY_UP] = 1;
    steps(1);
    EXPECT_NEAR(player->speed, 0.0, 1e-12);
}

// Each row gives the speed and angle expected after one step from a craft at rest at (320, 240)
// heading along angle 0.
struct key_case {
    const char *name;
    bool up, down, left, right;
    double speed, angle; // after one step from rest, pointing right
};

// Down leaves an exact 0 speed at 0, while the test above shows it lowers a positive one; opposite
// keys held together give no net change, and Left or Right turns by 0.1 radians.
const key_case KEY_CASES[] = {
    {"up", true, false, false, false, 0.1, 0.0},
    {"down at rest", false, true, false, false, 0.0, 0.0},
    {"up and down together", true, true, false, false, 0.0, 0.0},
    {"left", false, false, true, false, 0.0, -0.1},
    {"right", false, false, false, true, 0.0, 0.1},
    {"left and right together", false, false, true, true, 0.0, 0.0},
    {"up and right", true, false, false, true, 0.1, 0.1},
};

// The expected x uses this step's speed and angle, which shows steering and thrust are applied
// before the craft moves.
TEST_F(Field, EveryHeldKeyActsInTheSameStep)
{
    for (const key_case &k : KEY_CASES) {
        SCOPED_TRACE(k.name);
        place({craft_at(320, 240)});
        key[KEY_UP] = k.up;
        key[KEY_DOWN] = k.down;
        key[KEY_LEFT] = k.left;
        key[KEY_RIGHT] = k.right;
        steps(1);
        EXPECT_EQ(player->speed, k.speed);
        EXPECT_EQ(player->angle, k.angle);
        EXPECT_EQ(player->x, 320 + std::cos(k.angle) * k.speed) << "the craft moves with this step's speed";
    }
}

// A hundred Left steps of -0.1 each accumulate to about -10 radians with no reduction into one
// turn.
TEST_F(Field, TheAngleIsNeverBroughtBackIntoARange)
{
    key[KEY_LEFT] = 1;
    steps(100);
    EXPECT_NEAR(player->angle, -10.0, 1e-9);
}

// --- firing ---

TEST_F(Field, HeldSpaceFiresAtOnceThenEveryTenStepsAndAtMostThreeShotsLive)
{
    // A firing shows as tts equal to SHOT_COOLDOWN right after the step; shots at steps 1, 11, 21
    // are live together, and the step-1 shot is gone by step 31, so the count never passes three.
    key[KEY_SPACE] = 1;
    std::vector<int> fired;
    size_t most = 0;
    for (int step = 1; step <= 65; step++) {
        steps(1);
        if (tts == SHOT_COOLDOWN)
            fired.push_back(step);
        most = std::max(most, rocks.size() - 1);
    }
    EXPECT_EQ(fired, (std::vector<int>{1, 11, 21, 31, 41, 51, 61}));
    EXPECT_EQ(most, 3u);
}

TEST_F(Field, SpaceFiresInTheFirstStepItIsHeldOnceTheCooldownHasRunOut)
{
    // Twenty-five idle steps let the cooldown run out, so Space fires in the very step it is first
    // held.
    steps(25);
    key[KEY_SPACE] = 1;
    steps(1);
    EXPECT_EQ(rocks.size(), 2u);
    EXPECT_EQ(tts, SHOT_COOLDOWN);
}

TEST_F(Field, AShotMovesInTwentyNineStepsAndIsRemovedInTheThirtieth)
{
    // The shot already moved once in its firing step, so loop step 1 checks x = 325 and ttl 29
    // without another step; by step 29 it is 145 px out, and the thirtieth step removes it.
    key[KEY_SPACE] = 1;
    steps(1);
    key[KEY_SPACE] = 0;
    for (int step = 1; step <= 29; step++) {
        if (step > 1)
            steps(1);
        ASSERT_EQ(rocks.size(), 2u) << "step " << step;
        EXPECT_EQ(at(1).x, 320 + 5.0 * step);
        EXPECT_EQ(at(1).ttl, 30 - step);
    }
    EXPECT_EQ(at(1).x - 320, 145.0);
    steps(1);
    EXPECT_EQ(rocks.size(), 1u);
}

TEST_F(Field, AShotLeavesFromTheCraftsPlaceWithThisStepsHeadingAndSpeed)
{
    // Right gives heading 0.1 and Up gives speed 0.1 in this step; the shot takes that heading and
    // the craft's speed plus 5, starts at the craft's place and moves once in the same step.
    key[KEY_SPACE] = 1;
    key[KEY_RIGHT] = 1;
    key[KEY_UP] = 1;
    steps(1);
    ASSERT_EQ(rocks.size(), 2u);
    const rock &shot = at(1);
    EXPECT_EQ(shot.angle, 0.1);
    EXPECT_EQ(shot.speed, 0.1 + 5.0);
    EXPECT_EQ(shot.x, 320 + std::cos(0.1) * (0.1 + 5.0)) << "fired from the craft's place before its motion";
    EXPECT_EQ(shot.y, 240 + std::sin(0.1) * (0.1 + 5.0));
    EXPECT_EQ(shot.radius, 2);
    EXPECT_EQ(shot.type, SHOT);
    EXPECT_EQ(shot.hue_offset, 0.0);
}

// --- motion and wrap ---

struct wrap_case {
    // Each case moves a rock once along angle 0 with the given speed, then checks the wrapped
    // position.
    double x, y, speed, want_x, want_y;
};

// Each edge adds or subtracts one width or height once: -1 gives 639, 640 gives 0, and 639.5 + 1 =
// 640.5 gives 0.5, so the upper bound itself is off the field.
const wrap_case WRAP_CASES[] = {
    {-1, 10, 0, 639, 10},
    {640, 10, 0, 0, 10},
    {10, -0.5, 0, 10, 479.5},
    {10, 480, 0, 10, 0},
    {639.5, 10, 1, 0.5, 10},
    {-1e-14, 10, 0, 0, 10},   // x + 640 rounds to 640, which the next test brings to 0
    {10, -1e-14, 0, 10, 0},
    {-700, 10, 0, -60, 10},   // each test once: more than a width away stays off the screen
    {1300, 10, 0, 660, 10},
    {10, 1000, 0, 10, 520},
};

TEST(Wrap, TheFourEdgeTestsRunOnceEachInOrder)
{
    // A plain test, not the fixture, so it sets the field size itself.
    set_field_size(640, 480);
    for (const wrap_case &w : WRAP_CASES) {
        rock r = rock_at(w.x, w.y, 32, w.speed);
        move_and_wrap(r);
        EXPECT_EQ(r.x, w.want_x) << "from (" << w.x << ", " << w.y << ")";
        EXPECT_EQ(r.y, w.want_y) << "from (" << w.x << ", " << w.y << ")";
    }
}

// --- contact and the hit ---

struct contact_case {
    const char *name;
    double craft_x, rock_x;
    bool hit;
};

// Craft radius 5 plus rock radius 32 gives 37, and contact needs a distance strictly below that;
// 639 and 1 count as 638 apart because no wrap is applied.
const contact_case CONTACT_CASES[] = {
    {"apart", 320, 400, false},
    {"exactly 37 pixels", 320, 357, false},
    {"just under 37 pixels", 320, 356.999, true},
    {"overlapping", 320, 330, true},
    {"across the edge, but 638 apart in plain coordinates", 639, 1, false},
};

TEST_F(Field, ContactIsInPlainCoordinatesAndStrictlyBelowTheSumOfRadii)
{
    for (const contact_case &c : CONTACT_CASES) {
        SCOPED_TRACE(c.name);
        place({craft_at(c.craft_x, 240), rock_at(c.rock_x, 240)});
        // logic returns true while play goes on and false on a hit.
        EXPECT_EQ(logic(), !c.hit);
    }
}

TEST_F(Field, AHitReturnsFalseAtOnceWithNoOtherRecordMoved)
{
    // The rock at 340 is 20 px from the craft, so the pass stops there; the moving rocks at 100
    // and 500 keep their x, and the phase has already gone from 0 to 2.
    place({craft_at(320, 240), rock_at(100, 100, 32, 1.0), rock_at(340, 240), rock_at(500, 100, 32, 1.0)});
    EXPECT_FALSE(logic());
    EXPECT_EQ(at(1).x, 100.0);
    EXPECT_EQ(at(3).x, 500.0);
    EXPECT_EQ(hue, 2.0f) << "the phase advanced before the pass";
}

TEST_F(Field, TheCraftIsTestedBeforeAnyRockMoves)
{
    // Moving left by one, this rock would reach 36.5 pixels in this step, but it is tested first.
    place({craft_at(320, 240), rock_at(357.5, 240, 32, 1.0, 3.141592653589793)});
    EXPECT_TRUE(logic());
    EXPECT_FALSE(logic());
}

TEST_F(Field, ShotsNeverTouchTheCraftAndRocksAndShotsNeverTouchTheirOwnKind)
{
    // Craft and shot overlap, the two rocks are 10 px apart and the two shots 1 px apart, yet
    // three steps keep all six records.
    place({craft_at(320, 240), shot_at(321, 240), rock_at(100, 100), rock_at(110, 100), shot_at(500, 400),
           shot_at(501, 400)});
    steps(3);
    EXPECT_EQ(rocks.size(), 6u);
}

TEST_F(Field, ACraftAndShotContactLetsTheScanGoOnToARock)
{
    // The shot touching the craft is passed over, and the rock 20 px away still ends the pass in a
    // hit.
    place({craft_at(320, 240), shot_at(321, 240), rock_at(340, 240)});
    EXPECT_FALSE(logic());
}

// --- splits ---

struct split_case {
    const char *name;
    std::vector<rock> field;       // the craft first
    int parent;                    // place of the rock that splits
    bool parent_moved;             // whether the rock moved before the split
    std::vector<int> survivors;    // places of the records left, in order, before the fragments
    std::vector<double> after_x;   // their x after the step
};

const double PI_ = 3.141592653589793;

// In each case the splitting rock and the shot are 20 px apart, and a bystander rock moves from
// 100 to 101; the rock has moved before the split only when it precedes the shot.
const split_case SPLIT_CASES[] = {
    {"rock first, the shot right after it",
     {craft_at(20, 20), rock_at(400, 300, 32, 1.0, 0, 77.5), shot_at(420, 300), rock_at(100, 400, 32, 1.0)},
     1, true, {0, 3}, {20, 101}},
    {"rock first, the shot further on",
     {craft_at(20, 20), rock_at(400, 300, 32, 1.0, 0, 77.5), rock_at(100, 400, 32, 1.0), shot_at(420, 300)},
     1, true, {0, 2}, {20, 101}},
    {"shot first, the rock right after it",
     {craft_at(20, 20), shot_at(400, 300), rock_at(420, 300, 32, 1.0, 0, 77.5), rock_at(100, 400, 32, 1.0)},
     2, false, {0, 3}, {20, 101}},
    {"shot first, the rock further on: the walk goes on at the record in between",
     {craft_at(20, 20), shot_at(400, 300), rock_at(100, 400, 32, 1.0), rock_at(420, 300, 32, 1.0, 0, 77.5)},
     3, false, {0, 2}, {20, 101}},
};

TEST_F(Field, ASplitMakesTwoFragmentsRemovesBothAndTheWalkGoesOn)
{
    for (const split_case &c : SPLIT_CASES) {
        SCOPED_TRACE(c.name);
        // The records are copied in directly, so player must be pointed at the copy's first
        // record.
        rocks.assign(c.field.begin(), c.field.end());
        player = &rocks.front();
        // The parent is copied before the step; when it moved first, its x advances by its speed
        // along angle 0 to where it split.
        rock parent = c.field[c.parent];
        if (c.parent_moved)
            parent.x += parent.speed;

        // Replaying seed 99 skips the number every step draws, then takes the two fragment angles
        // in order.
        arcade_srand(99);
        ASSERT_TRUE(logic());
        arcade_srand(99);
        arcade_rand();
        double angle1 = arcade_rand() / 32767.0 * 2 * PI_;
        double angle2 = arcade_rand() / 32767.0 * 2 * PI_;

        // Shot and parent are gone, and the two fragments follow the survivors at the end.
        ASSERT_EQ(rocks.size(), c.survivors.size() + 2);
        for (size_t i = 0; i < c.survivors.size(); i++) {
            EXPECT_EQ(at(i).type, c.field[c.survivors[i]].type);
            EXPECT_EQ(at(i).x, c.after_x[i]) << "record " << i;
        }
        double angles[] = {angle1, angle2};
        for (int f = 0; f < 2; f++) {
            const rock &frag = at(c.survivors.size() + f);
            EXPECT_EQ(frag.radius, 16);
            EXPECT_EQ(frag.speed, 1.5);
            EXPECT_EQ(frag.hue_offset, 77.5);
            EXPECT_EQ(frag.type, ROCK);
            EXPECT_EQ(frag.ttl, -1);
            EXPECT_EQ(frag.angle, angles[f]);
            // The expected place starts at the parent's split position and takes one move, since
            // fragments move in the step that made them.
            rock moved = frag;
            moved.x = parent.x;
            moved.y = parent.y;
            move_and_wrap(moved);
            EXPECT_EQ(frag.x, moved.x) << "fragment " << f << " moves in the step that made it";
            EXPECT_EQ(frag.y, moved.y);
        }
    }
}

struct radius_case {
    int radius;
    double shot_distance;
    bool splits;
    int fragment_radius;
};

// Fragment radius is the integer half, so 5 gives 2 and 1 gives 0; a radius-0 rock meets a
// radius-2 shot at 1.5 px but not at exactly 2.
const radius_case RADIUS_CASES[] = {
    {32, 30, true, 16}, {5, 6, true, 2}, {1, 2, true, 0}, {0, 1.5, true, 0}, {0, 2, false, 0},
};

TEST_F(Field, RadiusHalvesByIntegerDivisionAndARadiusZeroRockStillSplits)
{
    for (const radius_case &c : RADIUS_CASES) {
        SCOPED_TRACE(c.radius);
        place({craft_at(20, 20), rock_at(300, 300, c.radius), shot_at(300 + c.shot_distance, 300)});
        steps(1);
        if (!c.splits) {
            EXPECT_EQ(rocks.size(), 3u);
            continue;
        }
        // A split leaves the craft and two fragments, which is also three records.
        ASSERT_EQ(rocks.size(), 3u);
        EXPECT_EQ(at(1).radius, c.fragment_radius);
        EXPECT_EQ(at(2).radius, c.fragment_radius);
        EXPECT_EQ(at(1).type, ROCK);
    }
}

TEST_F(Field, ASplitEndsTheRocksScanAndTheSecondShotMeetsTheFragments)
{
    // The rock moves to 301, 9 px from the shot at 310; fragment speeds multiply by 1.5 per
    // generation, 1 to 1.5 to 2.25, and radii halve, 32 to 16 to 8.
    place({craft_at(20, 20), rock_at(300, 300, 32, 1.0), shot_at(310, 300), shot_at(305, 300)});
    steps(1);
    // The first shot splits the rock; the second, reached next, splits the first fragment.
    ASSERT_EQ(rocks.size(), 4u);
    EXPECT_EQ(at(1).radius, 16);
    EXPECT_EQ(at(1).speed, 1.5);
    EXPECT_EQ(at(2).radius, 8);
    EXPECT_EQ(at(3).radius, 8);
    EXPECT_EQ(at(3).speed, 2.25);
}

TEST_F(Field, SixGenerationsOfFragmentsAreAboutElevenTimesAsFast)
{
    // Each generation halves the radius, 32 to 0 in six, and multiplies speed by 1.5, so 1.5^6 ≈
    // 11.39.
    rock r = rock_at(300, 300, 32, 1.0);
    for (int g = 0; g < 6; g++) {
        rock a, b;
        split_fragments(r, &a, &b);
        r = a;
    }
    EXPECT_NEAR(r.speed, 11.39, 0.01);
    EXPECT_EQ(r.radius, 0);
}

TEST_F(Field, TheFirstContactInListOrderDecidesWhateverTheTypes)
{
    // A second craft record further down: the rock meets it or the shot, whichever comes first.
    rock second_craft = craft_at(300, 330);
    // The shot is 10 px from the rock and the second craft 30 px, below 37, so only their order in
    // the list decides between split and hit.
    place({craft_at(20, 20), rock_at(300, 300), shot_at(310, 300), second_craft});
    EXPECT_TRUE(logic()) << "the shot comes first: a split, whose fragments stay out of the craft's reach";
    EXPECT_EQ(rocks.size(), 4u);
    place({craft_at(20, 20), rock_at(300, 300), second_craft, shot_at(310, 300)});
    EXPECT_FALSE(logic()) << "the craft comes first: a hit";
}

// --- colour phase ---

// The colour phase as the program finds it when it starts, taken before any test runs.
const float HUE_AT_START = hue;

TEST(FieldStart, TheColourPhaseStartsAtZero)
{
    EXPECT_EQ(HUE_AT_START, 0.0f);
}

TEST_F(Field, TheHueCyclesInOneHundredEightyStepsAndRunsOnAcrossFields)
{
    // The phase advances 2 per step modulo 360, so 180 steps bring it back to 0; seven more make
    // 14, which init keeps.
    for (int step = 1; step <= 180; step++) {
        steps(1);
        ASSERT_EQ(hue, static_cast<float>((2 * step) % 360)) << "step " << step;
    }
    EXPECT_EQ(hue, 0.0f);
    steps(7);
    init();
    EXPECT_EQ(hue, 14.0f);
}

} // namespace
