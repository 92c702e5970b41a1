// The moon-guard rules: turning, spawning, the interval, motion, blocking, rings and the earth hit.

#include <gtest/gtest.h>

#include <vector>

#include "arcade_random.h"
#include "headless.h"
#include "moonguard_rules.h"

namespace {

// The rules' state as a program finds it when it starts, or as reset_game leaves it.
struct game_state {
    // Mirrors the rules' globals p_angle, loop_num, score and gameover, in that order, so a whole
    // state can be compared in one expression.
    int angle, loop, points;
    bool over;
    // One row per slot, in the order current_state fills it. The active flag is held as 0 or 1 so
    // the row stays plain ints, and a brace-initialised {} gives every slot all zeros, as
    // FRESH_GAME relies on.
    int slots[METEOR_SLOTS][4]; // dist, angle, ring, active
    bool operator==(const game_state &o) const
    {
        // The scalars are checked first, and the first slot field that differs ends the
        // comparison.
        if (angle != o.angle || loop != o.loop || points != o.points || over != o.over)
            return false;
        for (int i = 0; i < METEOR_SLOTS; i++)
            for (int f = 0; f < 4; f++)
                if (slots[i][f] != o.slots[i][f])
                    return false;
        return true;
    }
};

// Reads the rules' state now.
game_state current_state()
{
    // The trailing {} zeroes every slot before the loop copies the real values in, so no field is
    // left unset.
    game_state s{p_angle, loop_num, score, gameover, {}};
    for (int i = 0; i < METEOR_SLOTS; i++) {
        s.slots[i][0] = block[i].dist;
        s.slots[i][1] = block[i].angle;
        s.slots[i][2] = block[i].ring;
        s.slots[i][3] = active[i];
    }
    return s;
}

// Taken while the test program starts, before any test runs: the state the game's program starts
// its first play frame from (nothing before play touches the rules).
const game_state AT_START = current_state();
// These are read during static initialisation together with AT_START, before any SetUp calls
// set_spawn_angles. They therefore hold the range the game's program starts with.
const int FIRST_AT_START = spawn_angle_first;
const int COUNT_AT_START = spawn_angle_count;

// The moon at the top, no frame counted, no score, every slot empty with no ring.
const game_state FRESH_GAME = {270, 0, 0, false, {}};

TEST(MoonguardStart, APlayStartsWithTheMoonAtTheTopNoScoreAndEverySlotEmpty)
{
    // AT_START was captured before main ran, so this is the only check of the untouched start
    // state. A first angle of 0 with a count of 360 is the full circle.
    EXPECT_TRUE(AT_START == FRESH_GAME) << "angle " << AT_START.angle << ", frame " << AT_START.loop
                                        << ", score " << AT_START.points;
    EXPECT_EQ(FIRST_AT_START, 0);
    EXPECT_EQ(COUNT_AT_START, 360);

    // reset_game puts a game under way back to the same state.
    p_angle = 90;
    // Every field gets a value unlike FRESH_GAME, and the odd slots are left inactive. reset_game
    // must therefore clear active and inactive slots alike, rings included.
    loop_num = 123;
    score = 45;
    gameover = true;
    for (int i = 0; i < METEOR_SLOTS; i++) {
        block[i] = meteor{100 + i, 10 + i, 1 + i};
        active[i] = i % 2 == 0;
    }
    reset_game();
    EXPECT_TRUE(current_state() == FRESH_GAME);
}

class MoonguardRules : public ::testing::Test {
protected:
    // Each test starts from the full 0..360 range and a fresh game, whatever an earlier test left
    // behind. TearDown releases the keys so a held arrow cannot turn the moon in the next test.
    void SetUp() override
    {
        headless_allegro();
        set_spawn_angles(0, 360);
        reset_game();
    }
    void TearDown() override { release_all_keys(); }

    // Puts an active meteor in a slot so that after this frame's move it stands at `dist`.
    static void place(int slot, int dist_after_move, int angle)
    {
        // update_meteors moves an active meteor 2 pixels before it tests blocking and the earth.
        // So place(0, 60, a) stores 62, and the test sees 60.
        block[slot].dist = dist_after_move + 2;
        block[slot].angle = angle;
        active[slot] = true;
    }
};

struct TurnCase {
    int start;
    std::vector<int> held;
    int expected;
};

TEST_F(MoonguardRules, TurningByTheArrowKeys)
{
    // The rows show that Left and Down each take 10 degrees off and Right and Up each add 10.
    // Opposite pairs cancel, and the result wraps into 0..359: 0 with Left gives 350, and 355 with
    // Up gives 5.
    const TurnCase cases[] = {
        {270, {}, 270},
        {270, {KEY_LEFT}, 260},
        {270, {KEY_DOWN}, 260},
        {270, {KEY_RIGHT}, 280},
        {270, {KEY_UP}, 280},
        {270, {KEY_LEFT, KEY_DOWN}, 260},
        {270, {KEY_RIGHT, KEY_UP}, 280},
        {270, {KEY_LEFT, KEY_RIGHT}, 270},
        {270, {KEY_UP, KEY_DOWN}, 270},
        {270, {KEY_LEFT, KEY_DOWN, KEY_RIGHT, KEY_UP}, 270},
        {0, {KEY_LEFT}, 350},
        {350, {KEY_RIGHT}, 0},
        {355, {KEY_UP}, 5},
    };
    // Keys are released before each case so that only the listed ones are held.
    for (const TurnCase &c : cases) {
        release_all_keys();
        for (int k : c.held)
            key[k] = 1;
        p_angle = c.start;
        turn_moon();
        EXPECT_EQ(p_angle, c.expected) << "from " << c.start << " with " << c.held.size() << " keys";
    }
}

TEST_F(MoonguardRules, SpawnFillsTheLowestFreeSlotDistanceFirst)
{
    active[0] = true;
    active[2] = true;
    // Slot 1 is free but carries a ring, which shows that a spawn takes the lowest inactive slot
    // whatever its ring.
    block[1].ring = 6;
    // Seeding twice lets the test know the two numbers spawn_meteor will draw: the first sets the
    // distance 200 + first % 100, and the second sets the angle.
    arcade_srand(99);
    int first = arcade_rand(), second = arcade_rand();
    arcade_srand(99);
    spawn_meteor();
    EXPECT_TRUE(active[1]);
    EXPECT_FALSE(active[3]);
    EXPECT_EQ(block[1].dist, 200 + first % 100);
    EXPECT_EQ(block[1].angle, second % 360);
    EXPECT_EQ(block[1].ring, 6) << "a new meteor leaves the slot's ring alone";

    // With slots 0 to 2 now active, the next spawns take slot 3 and then slot 4.
    spawn_meteor();
    EXPECT_TRUE(active[3]);
    EXPECT_FALSE(active[4]);
    spawn_meteor();
    EXPECT_TRUE(active[4]) << "the last slot is filled too";
}

TEST_F(MoonguardRules, SpawnWithEverySlotActiveChangesNothing)
{
    for (int i = 0; i < METEOR_SLOTS; i++)
        place(i, 100 + i, 10 * i);
    arcade_srand(5);
    spawn_meteor();
    for (int i = 0; i < METEOR_SLOTS; i++) {
        // place stored dist + 2, so 102 + i shows that nothing moved or was overwritten.
        EXPECT_EQ(block[i].dist, 102 + i);
        EXPECT_EQ(block[i].angle, 10 * i);
    }
    // The next draw after a spawn is compared with the first draw from a fresh seed. They match
    // only if a full table consumes no random number, leaving the sequence unchanged for later
    // spawns.
    arcade_srand(5);
    int next = arcade_rand();
    arcade_srand(5);
    spawn_meteor();
    EXPECT_EQ(arcade_rand(), next) << "a spawn with no free slot draws no number";
}

struct RangeCase {
    int first, count, lo, hi;
};

TEST_F(MoonguardRules, SpawnRangesOfBothPrograms)
{
    // Each case expects angles from first to first + count - 1; for the second program that is 30
    // to 30 + 299 = 329.
    for (const RangeCase &c : {RangeCase{0, 360, 0, 359}, RangeCase{30, 300, 30, 329}}) {
        set_spawn_angles(c.first, c.count);
        arcade_srand(1234);
        int min_angle = 1000, max_angle = -1, min_dist = 1000, max_dist = -1;
        // Clearing slot 0 before each spawn makes every draw land in that slot. The test expects
        // 20000 draws from this seed to reach both ends of each range.
        for (int n = 0; n < 20000; n++) {
            active[0] = false;
            spawn_meteor();
            min_angle = std::min(min_angle, block[0].angle);
            max_angle = std::max(max_angle, block[0].angle);
            min_dist = std::min(min_dist, block[0].dist);
            max_dist = std::max(max_dist, block[0].dist);
        }
        EXPECT_EQ(min_angle, c.lo);
        EXPECT_EQ(max_angle, c.hi);
        EXPECT_EQ(min_dist, 200);
        EXPECT_EQ(max_dist, 299);
    }
}

TEST_F(MoonguardRules, EachProgramChoosesItsAngleRangeByName)
{
    // The range is chosen from the program name alone, and the later call with "moonguard" puts
    // the full circle back.
    set_spawn_angles_for("moonguard_r");
    EXPECT_EQ(spawn_angle_first, 30);
    EXPECT_EQ(spawn_angle_count, 300);
    set_spawn_angles_for("moonguard");
    EXPECT_EQ(spawn_angle_first, 0);
    EXPECT_EQ(spawn_angle_count, 360);
}

TEST_F(MoonguardRules, SecondProgramTakesItsAngleFromThirtyPlusTheSecondDraw)
{
    set_spawn_angles_for("moonguard_r");
    arcade_srand(77);
    int first = arcade_rand(), second = arcade_rand();
    arcade_srand(77);
    spawn_meteor();
    EXPECT_EQ(block[0].dist, 200 + first % 100);
    // The second program's angle is 30 + second % 300, which keeps it in 30..329.
    EXPECT_EQ(block[0].angle, 30 + second % 300);
}

TEST_F(MoonguardRules, SpawnIntervalFallsWithScoreAndStopsAtOne)
{
    // The rows fit 45 less one for each full 20 points, with a floor of 1. Score 40 gives 43, 879
    // gives 45 - 43 = 2, and 880 or more gives 1.
    const int table[][2] = {{0, 45},   {19, 45},  {20, 44},  {39, 44},  {40, 43}, {879, 2},
                            {880, 1},  {899, 1},  {900, 1},  {919, 1},  {920, 1}, {5000, 1}};
    for (const auto &row : table)
        EXPECT_EQ(spawn_interval(row[0]), row[1]) << "score " << row[0];
}

TEST_F(MoonguardRules, FirstFrameSpawnsAndMovesTheMeteor)
{
    arcade_srand(3);
    // Only the first draw, the distance, is needed here, since the new meteor moves 2 pixels in
    // the same play_step.
    int dist = 200 + arcade_rand() % 100;
    arcade_srand(3);
    play_step();
    EXPECT_TRUE(active[0]);
    EXPECT_EQ(block[0].dist, dist - 2) << "the new meteor moves in the frame that spawns it";
    for (int i = 1; i < METEOR_SLOTS; i++)
        EXPECT_FALSE(active[i]);
}

// Runs play steps for frames first..last (the moon turned away, nothing reaching the earth) and
// returns the frame numbers on which a meteor was spawned.
std::vector<int> spawn_frames(int first, int last)
{
    std::vector<int> frames;
    // loop_num is the loop variable, so play_step sees each frame number. Clearing every slot each
    // frame keeps slot 0 the spawn target, and a new meteor at 198 or more is far from both the
    // blocking band and the earth.
    for (loop_num = first; loop_num <= last; loop_num++) {
        for (int i = 0; i < METEOR_SLOTS; i++)
            active[i] = false;
        play_step();
        if (active[0])
            frames.push_back(loop_num);
    }
    return frames;
}

TEST_F(MoonguardRules, SpawnsFallOnMultiplesOfTheCurrentInterval)
{
    // Score 0 gives an interval of 45, so frames 0, 45 and 90 spawn. Score 20 gives 44, whose
    // multiples in 80..140 are 88 and 132. From score 880 on the interval is 1, so every frame
    // spawns.
    EXPECT_EQ(spawn_frames(0, 100), (std::vector<int>{0, 45, 90}));
    score = 20;
    EXPECT_EQ(spawn_frames(80, 140), (std::vector<int>{88, 132}));
    score = 899;
    EXPECT_EQ(spawn_frames(7, 9), (std::vector<int>{7, 8, 9}));
    score = 900;
    EXPECT_EQ(spawn_frames(7, 9), (std::vector<int>{7, 8, 9}));
    score = 2000;
    EXPECT_EQ(spawn_frames(0, 2), (std::vector<int>{0, 1, 2}));
}

TEST_F(MoonguardRules, OnlyActiveMeteorsMoveTwoPixels)
{
    place(0, 150, 90);
    // Slot 1 holds a meteor but is inactive, so it must stay at 150 while slot 0 goes from 152 to
    // 150 and then to 148.
    block[1] = meteor{150, 90, 0};
    update_meteors();
    EXPECT_EQ(block[0].dist, 150);
    EXPECT_EQ(block[1].dist, 150);
    update_meteors();
    EXPECT_EQ(block[0].dist, 148);
}

struct BlockCase {
    int moon, dist, angle;
    bool blocked;
};

TEST_F(MoonguardRules, BlockingBandAndAngleWindowAreExclusive)
{
    // A block needs the distance after the move to lie strictly between 40 and 90, with the moon
    // within 24 degrees of the meteor. At moon 90, angles 66 and 114 block while 65 and 115 do
    // not. Near the 0/360 seam the rows show no wrap: moon 0 misses 336, and moon 5 misses 355.
    const BlockCase cases[] = {
        {90, 41, 90, true},   {90, 89, 90, true},   {90, 40, 90, false},  {90, 90, 90, false},
        {90, 60, 66, true},   {90, 60, 114, true},  {90, 60, 65, false},  {90, 60, 115, false},
        {0, 60, 0, true},     {0, 60, 24, true},    {0, 60, 336, false},  {0, 60, 359, false},
        {5, 60, 355, false},  {355, 60, 355, true}, {355, 60, 331, true}, {355, 60, 330, false},
        {355, 60, 5, false},
    };
    for (const BlockCase &c : cases) {
        reset_game();
        p_angle = c.moon;
        place(0, c.dist, c.angle);
        update_meteors();
        EXPECT_EQ(!active[0], c.blocked) << "moon " << c.moon << " meteor at " << c.dist << ", " << c.angle;
        // A block scores one point and starts the slot's ring at stage 1, without ending the game.
        EXPECT_EQ(score, c.blocked ? 1 : 0);
        EXPECT_EQ(block[0].ring, c.blocked ? 1 : 0);
        EXPECT_FALSE(gameover);
    }
}

TEST_F(MoonguardRules, SecondProgramEdgesOfItsRange)
{
    // Meteors at 30 and 329 degrees are blocked by moons at 6..54 and 305..353.
    for (int moon = 0; moon < 360; moon++) {
        for (int angle : {30, 329}) {
            reset_game();
            p_angle = moon;
            place(0, 60, angle);
            update_meteors();
            // Both windows reach 24 degrees each way: 30 - 24 = 6, 30 + 24 = 54, 329 - 24 = 305
            // and 329 + 24 = 353.
            bool expected = angle == 30 ? (moon >= 6 && moon <= 54) : (moon >= 305 && moon <= 353);
            EXPECT_EQ(!active[0], expected) << "moon " << moon << " meteor " << angle;
        }
    }
}

TEST_F(MoonguardRules, SeveralBlocksInOneFrameEachScore)
{
    p_angle = 270;
    place(0, 60, 270);
    place(2, 80, 260);
    place(4, 50, 280);
    score = 5;
    update_meteors();
    // Three blocks in one update add three points, taking the score from 5 to 8.
    EXPECT_EQ(score, 8);
    EXPECT_FALSE(active[0] || active[2] || active[4]);
}

TEST_F(MoonguardRules, EarthHitBelowForty)
{
    p_angle = 90; // turned away from the meteors below
    place(0, 40, 270);
    // place stored 42, so this update leaves the meteor at exactly 40, and the next one takes it
    // to 38.
    update_meteors();
    EXPECT_FALSE(gameover) << "exactly 40 neither ends the game nor is blocked";
    EXPECT_TRUE(active[0]);
    update_meteors();
    EXPECT_EQ(block[0].dist, 38);
    EXPECT_TRUE(gameover);

    reset_game();
    p_angle = 90;
    place(1, 41, 270);
    update_meteors();
    EXPECT_FALSE(gameover);
    update_meteors();
    EXPECT_TRUE(gameover) << "an odd distance goes from 41 to 39";

    reset_game();
    block[2] = meteor{30, 270, 0};
    update_meteors();
    EXPECT_FALSE(gameover) << "a slot with no meteor never ends the game";
}

TEST_F(MoonguardRules, RingStagesRunFromOneToNineThenStayAtZero)
{
    p_angle = 0;
    place(3, 60, 0);
    update_meteors();
    ASSERT_EQ(block[3].ring, 1);
    std::vector<int> stages;
    for (int n = 0; n < 11; n++) {
        // After the block, each update advances the ring one stage through 9, and then the ring
        // rests at 0.
        update_meteors();
        stages.push_back(block[3].ring);
    }
    EXPECT_EQ(stages, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}));
    EXPECT_EQ(block[3].dist, 60) << "a blocked meteor's slot keeps its place for the ring";
}

TEST_F(MoonguardRules, TheMoonTurnsBeforeTheMeteorsAreTested)
{
    // At 270 the window is 246..294; Right held turns the moon to 280 (window 256..304) first.
    loop_num = 1; // no spawn
    p_angle = 270;
    // 300 lies outside 270's window of 246..294 but inside 280's window of 256..304. The block
    // therefore shows that play_step turns the moon before it updates the meteors. loop_num 1
    // keeps frame 0's spawn out of the test.
    place(0, 60, 300);
    key[KEY_RIGHT] = 1;
    play_step();
    EXPECT_EQ(p_angle, 280);
    EXPECT_FALSE(active[0]) << "blocked by the moon as turned in this frame";
    EXPECT_EQ(score, 1);
}

TEST_F(MoonguardRules, RingKeepsCountingUnderANewMeteor)
{
    // Slot 0 is inactive with its ring at stage 4, so frame 0's spawn fills it. The ring still
    // advances to 5 in that same step, and the new meteor, at 198 or more, is outside the blocking
    // band.
    block[0] = meteor{60, 0, 4};
    active[0] = false;
    loop_num = 0;
    p_angle = 180;
    arcade_srand(11);
    play_step(); // frame 0 spawns into slot 0
    EXPECT_TRUE(active[0]);
    EXPECT_EQ(block[0].ring, 5);
}

// Blocking a new meteor whose slot still runs the ring of an earlier block starts that ring again
// from stage 1, whatever stage the old ring had reached.
TEST_F(MoonguardRules, BlockingUnderARunningRingRestartsIt)
{
    for (int old_stage : {1, 4, 8}) { // the old ring's stage when the new meteor reaches the band
        reset_game();
        p_angle = 0;
        place(0, 60, 0);
        update_meteors();
        ASSERT_EQ(block[0].ring, 1);
        // Updates run until the first ring reaches the chosen stage, and then a new meteor is put
        // at 62 in the same slot, within 10 degrees of the moon.
        while (block[0].ring != old_stage)
            update_meteors();
        place(0, 60, 10); // the new meteor in the slot, inside the moon's window
        update_meteors();
        EXPECT_FALSE(active[0]) << "old ring at stage " << old_stage;
        EXPECT_EQ(score, 2);
        // A score of 2 counts both blocks. The ring drops back to stage 1 and then runs the full
        // sequence 2 to 9, then 0.
        EXPECT_EQ(block[0].ring, 1) << "old ring at stage " << old_stage;
        std::vector<int> stages;
        for (int n = 0; n < 9; n++) {
            update_meteors();
            stages.push_back(block[0].ring);
        }
        EXPECT_EQ(stages, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 0})) << "old ring at stage " << old_stage;
    }
}

} // namespace
