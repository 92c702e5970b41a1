// The turret-defence rules without a window: turning, firing, flight, spawning, movement,
// both collision tests and the Lost state.

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>
#include <ostream>
#include <vector>

#include "arcade_random.h"
#include "headless.h"
#include "turret_rules.h"

namespace {

// Direction steps become radians as step * PI / 60, so 120 steps make a full turn: step 30 gives
// PI / 2, which is why a shot fired at angle 30 ends its first tick at (0, 2).
const double PI = 3.141592653589793;

// Leaves key[] as the test set it: the reading of the keys that a tick starts with.
const std::function<void()> keys_as_set = [] {};

// A fresh game with the keys up and the generator at the start of its sequence.
class TurretRules : public ::testing::Test {
protected:
    // Each test starts from the state inicializa_jogo leaves and from seed 1, so the numbers the
    // game draws do not depend on which tests ran before.
    void SetUp() override
    {
        headless_allegro();
        inicializa_jogo();
        arcade_srand(1);
    }
    // key[] is global, so a key left down here would still be held in the next test's first tick.
    void TearDown() override { release_all_keys(); }

    // Seeds the generator, reads its first n numbers, then seeds it again so that play draws
    // the very same numbers.
    static std::vector<int> sequence(unsigned seed, int n)
    {
        // Seeding before and after the reads makes the vector exactly the numbers play will draw
        // next. Comparing a later arcade_rand() with seq[0] shows that nothing was drawn, and
        // comparing it with seq[1] shows that exactly one number was drawn.
        arcade_srand(seed);
        std::vector<int> v;
        for (int i = 0; i < n; i++)
            v.push_back(arcade_rand());
        arcade_srand(seed);
        return v;
    }

    // Counts the shot records in flight.
    static int shots_in_flight()
    {
        // Sums the ativo flags, so the count is right only while each flag is 0 or 1, which is all
        // the tests ever store.
        int n = 0;
        for (const Tiro &t : tiro)
            n += t.ativo;
        return n;
    }

    // Counts the enemy records in play.
    static int enemies_in_play()
    {
        int n = 0;
        for (const Inimigo &e : inimigo)
            n += e.ativo;
        return n;
    }

    // Runs one tick with the fire key held or released.
    static void tick_with_space(bool down)
    {
        // The key stays as set after the tick, so a following tick sees it still held unless a
        // test changes it.
        key[KEY_SPACE] = down;
        do_logic(keys_as_set);
    }
};

// ---- Turning ----

struct TurnCase {
    // The four flags are written to KEY_LEFT, KEY_4_PAD, KEY_RIGHT and KEY_6_PAD in that order.
    // expected is the angle after one tick.
    int start;
    bool left, pad4, right, pad6;
    int expected;
};

// Worked wrap: from 0 with left alone the angle goes to -1, gains 120 and ends at 119.
TEST_F(TurretRules, TurningFollowsTheKeysAndWrapsAlsoWhenLost)
{
    const TurnCase cases[] = {
        {0, true, false, false, false, 119},  // left from 0 wraps
        {119, false, false, true, false, 0},  // right from 119 wraps
        {5, true, false, true, false, 5},     // both sides cancel
        {5, false, true, false, true, 5},     // both keypad keys cancel
        {5, true, false, false, true, 5},     // arrow against keypad cancels
        {5, false, true, false, false, 4},    // keypad 4 turns left
        {5, false, false, false, true, 6},    // keypad 6 turns right
        {5, true, true, false, false, 4},     // two keys of one side still one step
        {60, false, false, false, false, 60}, // no key, no turn
        {0, false, true, false, false, 119},
        {119, false, false, false, true, 0},
    };
    // Each case runs at full lives and again at 0, so turning is shown not to depend on the Lost
    // state.
    for (int lives : {VIDAS_INICIAIS, 0}) {
        for (const TurnCase &c : cases) {
            // The reset comes first, because it puts vidas back to VIDAS_INICIAIS and the next
            // line must override that.
            inicializa_jogo();
            vidas = lives;
            angulo = c.start;
            key[KEY_LEFT] = c.left;
            key[KEY_4_PAD] = c.pad4;
            key[KEY_RIGHT] = c.right;
            key[KEY_6_PAD] = c.pad6;
            do_logic(keys_as_set);
            EXPECT_EQ(angulo, c.expected) << "start " << c.start << ", lives " << lives;
            // Releasing the keys keeps one case's keys out of the next case's tick.
            release_all_keys();
        }
    }
}

TEST_F(TurretRules, HoldingRightMakesAFullTurnIn120Ticks)
{
    key[KEY_RIGHT] = 1;
    // After tick i the angle is i modulo 120, so the 120th tick brings it back to 0 through the
    // wrap.
    for (int i = 1; i <= ANGULO_PASSOS; i++) {
        do_logic(keys_as_set);
        EXPECT_EQ(angulo, i % ANGULO_PASSOS);
    }
}

// ---- Reading the keys ----

TEST_F(TurretRules, ATickReadsTheKeysOnceBeforeAnyOtherStep)
{
    angulo = 5;
    // An enemy and a shot are already in play, so their positions as seen by the key reader show
    // whether movement ran before the read.
    inimigo[0] = Inimigo{100.0f, 0.0f, 1};
    tiro[0] = Tiro{0.0f, 50.0f, 30, 1};
    int reads = 0;
    int angle_then = -1;
    float enemy_x_then = 0.0f, shot_y_then = 0.0f;
    int shots_then = -1;
    // The keys come down only when the tick reads them.
    do_logic([&] {
        reads++;
        angle_then = angulo;
        enemy_x_then = inimigo[0].x;
        shot_y_then = tiro[0].y;
        shots_then = shots_in_flight();
        key[KEY_RIGHT] = 1;
        key[KEY_SPACE] = 1;
    });
    // The reader must be called exactly once per tick, because the loop passes each tick's reading
    // of the keys in this way.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(angle_then, 5) << "nothing turned before the keys were read";
    EXPECT_EQ(enemy_x_then, 100.0f) << "no enemy moved before the keys were read";
    EXPECT_EQ(shot_y_then, 50.0f) << "no shot moved before the keys were read";
    EXPECT_EQ(shots_then, 1) << "nothing was fired before the keys were read";
    EXPECT_EQ(angulo, 6) << "the turning saw the keys read";
    EXPECT_EQ(shots_in_flight(), 2) << "the firing saw the keys read";
    // Record 0 is busy, so the new shot takes record 1. Its direction of 6 shows that the turn in
    // this tick came before the firing.
    EXPECT_EQ(tiro[1].direcao, 6);
}

// ---- Firing and the latch ----

TEST_F(TurretRules, OnePressFiresOneShotHoweverLongItIsHeld)
{
    // Only the first of the five ticks fires: the latch atirou closes on that press and stays
    // closed while the key is held.
    for (int i = 0; i < 5; i++)
        tick_with_space(true);
    EXPECT_EQ(shots_in_flight(), 1);
    EXPECT_EQ(atirou, 1);
    // Releasing the key opens the latch and fires nothing, so the next press can fire again.
    tick_with_space(false);
    EXPECT_EQ(atirou, 0);
    EXPECT_EQ(shots_in_flight(), 1);
    tick_with_space(true);
    EXPECT_EQ(shots_in_flight(), 2);
    EXPECT_TRUE(tiro[0].ativo && tiro[1].ativo);
}

TEST_F(TurretRules, AFullPoolStillClosesTheLatch)
{
    // Every record is busy with a shot 100 px out. That is within 420 px, so the press cannot take
    // any record back.
    for (Tiro &t : tiro)
        t = Tiro{100.0f, 100.0f, 7, 1};
    std::vector<int> seq = sequence(5, 1);
    key[KEY_SPACE] = 1;
    // dispara is called directly rather than through do_logic, so no spawner draw comes in between
    // and the next number must still be seq[0].
    dispara();
    EXPECT_EQ(atirou, 1) << "a press on a full pool still closes the latch";
    EXPECT_EQ(arcade_rand(), seq[0]) << "a press on a full pool draws no number";
    // Record 7 is freed by hand while the key stays down.
    tiro[7].ativo = 0;
    tiro[7].x = 100.0f;
    // The latch is still closed from the press on the full pool, so the free record is not used
    // even though the key is held.
    tick_with_space(true);
    EXPECT_EQ(tiro[7].ativo, 0) << "holding the key fires nothing into the freed record";
    tick_with_space(false);
    // The angle is set after the release and no turning key is down, so the new shot must carry
    // 11.
    angulo = 11;
    tick_with_space(true);
    EXPECT_EQ(tiro[7].ativo, 1) << "a new press takes the freed record";
    EXPECT_EQ(tiro[7].direcao, 11);
}

TEST_F(TurretRules, NothingFiresAndTheLatchStaysWhileNoLivesAreLeft)
{
    vidas = 0;
    tick_with_space(true);
    EXPECT_EQ(shots_in_flight(), 0);
    EXPECT_EQ(atirou, 0);
    // The latch is forced closed, and the release must not open it: while lost, the firing step
    // leaves atirou alone.
    atirou = 1;
    tick_with_space(false);
    EXPECT_EQ(atirou, 1) << "the latch does not change while lost";
}

TEST_F(TurretRules, AShotStartsAtTheCentreAndHasFlown2PxByTheEndOfItsTick)
{
    // Angle 0 flies toward +x, 30 toward +y, 60 toward -x and 90 toward -y. The shot is made at
    // (0, 0) and moved 2 px within the same tick.
    struct Case {
        int angle;
        float x, y;
    } cases[] = {{0, 2.0f, 0.0f}, {30, 0.0f, 2.0f}, {60, -2.0f, 0.0f}, {90, 0.0f, -2.0f}};
    for (const Case &c : cases) {
        // Each case needs a fresh pool and an open latch, so that record 0 takes the shot.
        inicializa_jogo();
        angulo = c.angle;
        tick_with_space(true);
        ASSERT_EQ(tiro[0].ativo, 1);
        EXPECT_EQ(tiro[0].direcao, c.angle);
        EXPECT_NEAR(tiro[0].x, c.x, 1e-6) << "angle " << c.angle;
        EXPECT_NEAR(tiro[0].y, c.y, 1e-6) << "angle " << c.angle;
        release_all_keys();
    }
}

TEST_F(TurretRules, AShotFiredWhileTurningTakesTheNewAngle)
{
    // From 0, right gives 1 and left wraps to 119. From 119, keypad 6 wraps to 0.
    struct Case {
        int key_code, start, expected;
    } cases[] = {{KEY_RIGHT, 0, 1}, {KEY_LEFT, 0, 119}, {KEY_6_PAD, 119, 0}};
    for (const Case &c : cases) {
        inicializa_jogo();
        angulo = c.start;
        key[c.key_code] = 1;
        tick_with_space(true);
        EXPECT_EQ(tiro[0].direcao, c.expected) << "from " << c.start;
        release_all_keys();
    }
}

TEST_F(TurretRules, TurningAfterFiringDoesNotBendTheShot)
{
    // Angle 15 is PI / 4. The firing tick and the 20 turning ticks move the shot 21 times by 2 px,
    // which is 42 px along the diagonal.
    angulo = 15;
    tick_with_space(true);
    key[KEY_SPACE] = 0;
    key[KEY_RIGHT] = 1;
    for (int i = 0; i < 20; i++)
        do_logic(keys_as_set);
    EXPECT_EQ(tiro[0].direcao, 15);
    EXPECT_NEAR(tiro[0].x, 42.0 * std::cos(PI / 4), 1e-3);
    EXPECT_NEAR(tiro[0].y, 42.0 * std::sin(PI / 4), 1e-3);
}

TEST_F(TurretRules, EveryShotFiredDrawsOneNumberThatNothingUses)
{
    // novo_tiro draws one number (seq[0]) and leaves the shot at the centre, because moving it is
    // a separate step.
    std::vector<int> seq = sequence(77, 2);
    novo_tiro();
    EXPECT_EQ(arcade_rand(), seq[1]);
    EXPECT_EQ(tiro[0].x, 0.0f);
    EXPECT_EQ(tiro[0].y, 0.0f);
}

TEST_F(TurretRules, TheLowestFreeRecordIsTaken)
{
    // Records 0, 1 and 3 are busy, so record 2 is the lowest free one. Record 4 staying free shows
    // that only one record is taken.
    for (int i : {0, 1, 3})
        tiro[i].ativo = 1;
    novo_tiro();
    EXPECT_EQ(tiro[2].ativo, 1);
    EXPECT_EQ(tiro[4].ativo, 0);

    for (int i : {0, 1, 3})
        inimigo[i].ativo = 1;
    novo_inimigo();
    EXPECT_EQ(inimigo[2].ativo, 1);
    EXPECT_EQ(inimigo[4].ativo, 0);
}

// ---- The spawner and the enemies ----

TEST_F(TurretRules, TheSpawnerDrawsOnceATickAndTheDirectionOnceASpawn)
{
    // Replay the spawner's draws on a copy of the sequence and compare every tick.
    std::vector<int> seq = sequence(12345, 2000);
    // next is the index of the number the spawner should draw next in the replay.
    size_t next = 0;
    for (int tick = 0; tick < 1000; tick++) {
        int spawned_before = enemies_in_play();
        criador_inimigos();
        // Each tick draws one number, and a multiple of 10 means a spawn. Only then is a second
        // number drawn for the direction.
        if (seq[next++] % 10 == 0) {
            ASSERT_EQ(enemies_in_play(), spawned_before + 1) << "tick " << tick;
            // k runs from 0 to 719, and k * PI / 60 covers six full turns, so different k can give
            // the same point.
            int k = seq[next++] % 720;
            // Only criador_inimigos runs here, so no record is ever freed. The count of enemies in
            // play is therefore the index of the lowest free record.
            const Inimigo &e = inimigo[spawned_before];
            double r = k * PI / 60.0;
            // Exact equality holds because the expected value goes through the same double product
            // and conversion to float.
            EXPECT_EQ(e.x, static_cast<float>(std::cos(r) * 400.0));
            EXPECT_EQ(e.y, static_cast<float>(std::sin(r) * 400.0));
        } else {
            ASSERT_EQ(enemies_in_play(), spawned_before) << "tick " << tick;
        }
    }
    // One tick in ten spawns on average, so 1000 ticks should give far more than 50 spawns.
    EXPECT_GT(enemies_in_play(), 50);
}

TEST_F(TurretRules, EachTickDrawsTheSpawnDecisionThenTheDirectionThenTheShot)
{
    // Replays the sequence tick by tick while turning and firing on every fourth tick. The new
    // enemy of a tick is the only one 399 px out: spawned, then moved in the same tick.
    const int ticks = 360; // before the first enemy could reach the turret
    // At most three numbers per tick: the spawn decision, the direction and the shot's number.
    std::vector<int> seq = sequence(2024, 3 * ticks);
    size_t next = 0;
    int spawns = 0;
    key[KEY_RIGHT] = 1;
    for (int tick = 0; tick < ticks; tick++) {
        // The key is down on ticks 0 and 1 of every four and up on ticks 2 and 3, so a new press,
        // and a shot, starts on every fourth tick.
        key[KEY_SPACE] = tick % 4 < 2;
        const bool fires = tick % 4 == 0;
        do_logic(keys_as_set);
        // The replay takes the draws in the order the tick must make them: the spawn decision,
        // then the direction, then the shot's number.
        const bool spawned = seq[next++] % 10 == 0;
        int k = spawned ? seq[next++] % 720 : -1;
        if (fires)
            next++;
        int new_ones = 0;
        for (const Inimigo &e : inimigo) {
            // A new enemy is 399 px out because it spawns at 400 and steps 1 px in its own tick.
            // Older ones are at least one more step in.
            if (!e.ativo || std::abs(std::hypot(e.x, e.y) - 399.0) > 1e-3)
                continue;
            new_ones++;
            // Reached only when a new enemy was found, and in that case k came from an actual
            // spawn draw.
            double r = k * PI / 60.0;
            EXPECT_NEAR(e.x, 399.0 * std::cos(r), 1e-2) << "tick " << tick;
            EXPECT_NEAR(e.y, 399.0 * std::sin(r), 1e-2) << "tick " << tick;
        }
        ASSERT_EQ(new_ones, spawned ? 1 : 0) << "tick " << tick;
        spawns += spawned;
    }
    // If the tick drew any number that the replay did not account for, the next number would not
    // be seq[next].
    EXPECT_EQ(arcade_rand(), seq[next]) << "every draw of the run accounted for";
    EXPECT_GT(spawns, 20);
}

TEST_F(TurretRules, ASpawnIntoAFullPoolChangesNothing)
{
    // Every record is busy at (1, 2). Only the spawner runs here, so the point inside the turret's
    // reach plays no part.
    for (Inimigo &e : inimigo)
        e = Inimigo{1.0f, 2.0f, 1};
    std::vector<int> seq = sequence(13, 3);
    // This is asserted rather than assumed, so a change to the generator fails here instead of
    // later with a misleading message.
    ASSERT_EQ(seq[0] % 10, 0) << "seed 13 must spawn on its first draw";
    criador_inimigos();
    // No record is free, so the spawner must not draw a direction and the next number is seq[1].
    EXPECT_EQ(arcade_rand(), seq[1]) << "no direction is drawn";
    for (const Inimigo &e : inimigo)
        ASSERT_TRUE(e.x == 1.0f && e.y == 2.0f && e.ativo == 1);
}

TEST_F(TurretRules, EveryDirectionStartsOnTheCircleOf400)
{
    // Every k, including the ones past a full turn, must land 400 px out within float rounding.
    for (int k = 0; k < 720; k++) {
        coloca_inimigo(0, k);
        double x = inimigo[0].x, y = inimigo[0].y;
        EXPECT_NEAR(std::sqrt(x * x + y * y), 400.0, 1e-3) << "k " << k;
    }
    // k 30 is 30 * PI / 60 = PI / 2, which gives (0, 400).
    coloca_inimigo(0, 30);
    EXPECT_NEAR(inimigo[0].x, 0.0, 1e-4);
    EXPECT_FLOAT_EQ(inimigo[0].y, 400.0f) << "30 steps point down";
}

TEST_F(TurretRules, AnEnemyStepsOnePixelStraightToTheCentre)
{
    // After one step the enemy must be 399 px out. A cross product near zero with the old point
    // shows it stayed on the line through the centre.
    for (int k : {0, 7, 12, 30, 48, 59, 72, 90, 108, 119}) {
        coloca_inimigo(0, k);
        double x0 = inimigo[0].x, y0 = inimigo[0].y;
        move_inimigo(0);
        double x1 = inimigo[0].x, y1 = inimigo[0].y;
        EXPECT_NEAR(std::hypot(x1, y1), 399.0, 1e-3) << "k " << k;
        EXPECT_NEAR(x1 * y0 - y1 * x0, 0.0, 1e-2) << "k " << k << " left its line";
    }
}

TEST_F(TurretRules, TheStepIsWorkedInFloat)
{
    // Worked in double and rounded once, (1, 1) would step to 0x1.2bec32p-2 and (50, 60) to
    // x 0x1.8ae0e6p+5; the float quotient rounds first, as the game's float fields do.
    struct Case {
        // Start and expected end of a single step. For (3, 4), the distance is 5 and the step
        // gives 3 - 3/5 = 2.4 and 4 - 4/5 = 3.2, rounded to float.
        float x, y, x1, y1;
    } cases[] = {
        {1.0f, 1.0f, 0x1.2bec34p-2f, 0x1.2bec34p-2f},
        {-1.0f, -1.0f, -0x1.2bec34p-2f, -0x1.2bec34p-2f},
        {50.0f, 60.0f, 0x1.8ae0e8p+5f, 0x1.d9daaep+5f},
        {3.0f, 4.0f, 2.4000001f, 3.20000005f},
    };
    for (const Case &c : cases) {
        inimigo[0] = Inimigo{c.x, c.y, 1};
        move_inimigo(0);
        EXPECT_EQ(inimigo[0].x, c.x1) << c.x << ", " << c.y;
        EXPECT_EQ(inimigo[0].y, c.y1) << c.x << ", " << c.y;
    }
}

// After 369 steps from 400 px an enemy is about 31 px out, just beyond the turret's reach. These
// exact float places decide whether it arrives on the next tick.
TEST_F(TurretRules, A369StepWalkEndsOnTheFloatPlace)
{
    // The small roundings add up: worked in double, direction 12 would end at
    // (0x1.914322p+4, 0x1.23893p+4) and direction 10 at y 0x1.effd76p+3.
    struct Case {
        int k;
        float x, y;
    } cases[] = {{12, 0x1.91432ep+4f, 0x1.238938p+4f}, {10, 0x1.ad898cp+4f, 0x1.effd78p+3f}};
    for (const Case &c : cases) {
        coloca_inimigo(0, c.k);
        for (int i = 0; i < 369; i++)
            move_inimigo(0);
        EXPECT_EQ(inimigo[0].x, c.x) << "k " << c.k;
        EXPECT_EQ(inimigo[0].y, c.y) << "k " << c.k;
    }
}

// Each pass moves the enemy and then runs the turret test, as a tick does. The cap of 500 turns a
// stuck enemy into a failure instead of a hang.
TEST_F(TurretRules, AnEnemyReachesTheTurretIn370Or371TicksFromItsSpawn)
{
    for (int k = 0; k < 720; k++) {
        inicializa_jogo();
        coloca_inimigo(0, k);
        int tick = 0;
        while (inimigo[0].ativo && tick < 500) {
            tick++;
            move_inimigo(0);
            colide_inimigos();
        }
        // 370 steps bring an enemy to about 30 px. Depending on how its float roundings fall, it
        // is either in reach then or one tick later.
        EXPECT_TRUE(tick == 370 || tick == 371) << "k " << k << " arrived in tick " << tick;
        // Each arrival costs exactly one life and removes the enemy, which ends the loop.
        EXPECT_EQ(vidas, VIDAS_INICIAIS - 1);
    }
}

TEST_F(TurretRules, AnEnemyOnTheCentreStaysAndOneCloserThanAPixelStepsPast)
{
    // At distance 0 no step is taken, so the enemy stays in place and no division by zero occurs.
    inimigo[0] = Inimigo{0.0f, 0.0f, 1};
    move_inimigo(0);
    EXPECT_EQ(inimigo[0].x, 0.0f);
    EXPECT_EQ(inimigo[0].y, 0.0f);
    EXPECT_EQ(inimigo[0].ativo, 1);

    // At 0.25 px the step is 0.25 - 0.25 / 0.25 = -0.75, which carries the enemy past the centre
    // to the other side.
    inimigo[1] = Inimigo{0.25f, 0.0f, 1};
    move_inimigo(1);
    EXPECT_FLOAT_EQ(inimigo[1].x, -0.75f);
    EXPECT_EQ(inimigo[1].y, 0.0f);
}

TEST_F(TurretRules, AFreeEnemyDoesNotMove)
{
    // A free record is skipped by move_inimigos, so its stale position stays unchanged.
    inimigo[0] = Inimigo{100.0f, 0.0f, 0};
    move_inimigos();
    EXPECT_EQ(inimigo[0].x, 100.0f);
}

// ---- Enemies against the turret ----

TEST_F(TurretRules, TheTurretsReachIs30PxInclusive)
{
    // (18, 24) is exactly 30 px out and is reached. (21.3, 21.3) squares to 907.38, which is over
    // 900, so it is missed. The centre counts as reached.
    struct Case {
        float x, y;
        bool reached;
    } cases[] = {{30.0f, 0.0f, true},   {0.0f, -30.0f, true}, {18.0f, 24.0f, true},
                 {-18.0f, -24.0f, true}, {30.01f, 0.0f, false}, {21.3f, 21.3f, false},
                 {0.0f, 0.0f, true}};
    for (const auto &c : cases) {
        inicializa_jogo();
        // Record 5 is used rather than 0, so the test shows that the turret test scans past the
        // first record.
        inimigo[5] = Inimigo{c.x, c.y, 1};
        colide_inimigos();
        EXPECT_EQ(inimigo[5].ativo, c.reached ? 0 : 1) << c.x << ", " << c.y;
        EXPECT_EQ(vidas, c.reached ? VIDAS_INICIAIS - 1 : VIDAS_INICIAIS);
    }
}

TEST_F(TurretRules, WithOneLifeLeftTwoEnemiesInReachAreBothRemoved)
{
    // Both enemies in reach are removed, but lives stop at 0 rather than going below it.
    vidas = 1;
    inimigo[2] = Inimigo{10.0f, 0.0f, 1};
    inimigo[9] = Inimigo{0.0f, -29.0f, 1};
    inimigo[10] = Inimigo{200.0f, 0.0f, 1};
    tiro[0] = Tiro{200.0f, 0.0f, 0, 1}; // on enemy 10 after its move, yet lost in this very tick
    do_logic(keys_as_set);
    EXPECT_EQ(vidas, 0);
    EXPECT_EQ(inimigo[2].ativo, 0);
    EXPECT_EQ(inimigo[9].ativo, 0);
    EXPECT_EQ(inimigo[10].ativo, 1) << "no shot test in the tick the last life went";
    EXPECT_EQ(tiro[0].ativo, 1);
    EXPECT_EQ(pontos, 0);
}

// ---- Shots against enemies ----

struct HitCase {
    // Offsets of the shot from the enemy. hit is the expected outcome of colide_tiros.
    float dx, dy;
    bool hit;
};

// Names a case by its offsets in test output.
void PrintTo(const HitCase &c, std::ostream *os)
{
    *os << "offsets " << c.dx << ", " << c.dy << (c.hit ? " hit" : " miss");
}

// The fixture adds parameters to the TurretRules setup, so each case starts from a fresh game.
class HitTable : public TurretRules, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTable, TruncatedOffsetsDecide)
{
    const HitCase &c = GetParam();
    // Worked cases: (6.9, 6.9) truncates to (6, 6), and 72 < 82 hits. (7, 6) gives 85 and misses.
    // 9.9 truncates to 9, and 81 hits.
    inimigo[4] = Inimigo{100.0f, 50.0f, 1};
    tiro[3] = Tiro{100.0f + c.dx, 50.0f + c.dy, 0, 1};
    colide_tiros();
    EXPECT_EQ(pontos, c.hit ? 1 : 0);
    EXPECT_EQ(inimigo[4].ativo, c.hit ? 0 : 1);
    EXPECT_EQ(tiro[3].ativo, c.hit ? 0 : 1);
}

// Each value runs as its own test, named by PrintTo in the output.
INSTANTIATE_TEST_SUITE_P(Offsets, HitTable,
                         ::testing::Values(HitCase{9.9f, 0.0f, true}, HitCase{10.0f, 0.0f, false},
                                           HitCase{6.9f, 6.9f, true}, HitCase{7.0f, 6.0f, false},
                                           HitCase{0.0f, 9.9f, true}, HitCase{0.0f, 10.0f, false},
                                           HitCase{-9.9f, 0.0f, true}, HitCase{-10.0f, 0.0f, false},
                                           HitCase{-6.9f, -6.9f, true}, HitCase{-7.0f, -6.0f, false},
                                           HitCase{6.0f, -7.0f, false}, HitCase{-6.9f, 6.9f, true},
                                           HitCase{0.0f, 0.0f, true},
                                           // 9 and 1 square to exactly 82: no hit; 9 and 0 to 81
                                           HitCase{9.5f, 1.5f, false}, HitCase{-1.5f, -9.5f, false},
                                           HitCase{9.5f, 0.5f, true}));

TEST_F(TurretRules, TheOffsetIsAFloatDifferenceTruncatedTowardZero)
{
    // 9.5 - (-0.49999997) is 9.99999997 exactly, which truncates to 9 and would hit; as a float
    // difference it rounds to 10.0 and misses.
    const float just_above_minus_half = std::nextafter(-0.5f, 0.0f);
    // The shot and the enemy are placed so that only the float rounding of their difference
    // decides the outcome.
    struct Case {
        Tiro shot;
        Inimigo enemy;
    } cases[] = {
        {{9.5f, 0.0f, 0, 1}, {just_above_minus_half, 0.0f, 1}},
        {{0.0f, 9.5f, 0, 1}, {0.0f, just_above_minus_half, 1}},
    };
    // Each case starts from a fresh game, so a point scored in the first case cannot show up in
    // the second.
    for (const Case &c : cases) {
        inicializa_jogo();
        tiro[0] = c.shot;
        inimigo[0] = c.enemy;
        colide_tiros();
        EXPECT_EQ(pontos, 0) << c.shot.x << ", " << c.shot.y;
        EXPECT_EQ(inimigo[0].ativo, 1) << c.shot.x << ", " << c.shot.y;
    }
}

// If the shot test ran first, the shot would score and the life would stay. The result shows that
// the turret test removed the enemy before the shot test ran.
TEST_F(TurretRules, TheTurretTestRunsBeforeTheShotTest)
{
    inimigo[0] = Inimigo{30.5f, 0.0f, 1}; // 29.5 out after its step: in reach
    tiro[0] = Tiro{27.5f, 0.0f, 0, 1};    // 29.5 out after its step: on the enemy
    do_logic(keys_as_set);
    EXPECT_EQ(vidas, VIDAS_INICIAIS - 1);
    EXPECT_EQ(pontos, 0);
    EXPECT_EQ(inimigo[0].ativo, 0);
    EXPECT_EQ(tiro[0].ativo, 1);
}

TEST_F(TurretRules, AShotTakesTheLowerIndexedOfTwoEnemies)
{
    // The shot is 1 px from each enemy. Enemies are scanned in index order and the shot stops at
    // its first hit, so record 3 goes and record 5 stays.
    inimigo[3] = Inimigo{100.0f, 0.0f, 1};
    inimigo[5] = Inimigo{102.0f, 0.0f, 1};
    tiro[0] = Tiro{101.0f, 0.0f, 0, 1};
    colide_tiros();
    EXPECT_EQ(inimigo[3].ativo, 0);
    EXPECT_EQ(inimigo[5].ativo, 1);
    EXPECT_EQ(pontos, 1);
}

TEST_F(TurretRules, TheLowerIndexedShotTakesTheEnemyAndTheOtherTestsTheRest)
{
    // Each shot scans the enemies in index order and stops at its first hit, so shot 0 removes
    // enemy 2 and shot 1 goes on to enemy 4.
    inimigo[2] = Inimigo{100.0f, 0.0f, 1};
    inimigo[4] = Inimigo{108.0f, 0.0f, 1};
    tiro[0] = Tiro{102.0f, 0.0f, 0, 1}; // reaches enemy 2 only
    tiro[1] = Tiro{104.0f, 0.0f, 0, 1}; // reaches both enemies
    colide_tiros();
    EXPECT_EQ(inimigo[2].ativo, 0);
    EXPECT_EQ(inimigo[4].ativo, 0);
    EXPECT_EQ(tiro[0].ativo, 0);
    EXPECT_EQ(tiro[1].ativo, 0);
    EXPECT_EQ(pontos, 2);
}

TEST_F(TurretRules, FreeRecordsTakePartInNoTest)
{
    // Each free record sits where it would take part if it were active: enemy 0 under a shot,
    // enemy 1 at the centre, and shot 1 on enemy 2.
    inimigo[0] = Inimigo{100.0f, 0.0f, 0};
    tiro[0] = Tiro{100.0f, 0.0f, 0, 1};
    inimigo[1] = Inimigo{0.0f, 0.0f, 0};
    tiro[1] = Tiro{-50.0f, 0.0f, 0, 0};
    inimigo[2] = Inimigo{-50.0f, 0.0f, 1};
    colide_inimigos();
    colide_tiros();
    EXPECT_EQ(vidas, VIDAS_INICIAIS);
    EXPECT_EQ(pontos, 0);
    EXPECT_EQ(tiro[0].ativo, 1);
    EXPECT_EQ(inimigo[2].ativo, 1);
}

// ---- The Lost state ----

TEST_F(TurretRules, WhenLostEverythingMovesButNothingCollidesOrFires)
{
    // Lost: no turret test and no shot test run, but every other step of the tick still does.
    vidas = 0;
    inimigo[0] = Inimigo{10.0f, 0.0f, 1};  // in the turret's reach
    inimigo[1] = Inimigo{101.0f, 0.0f, 1}; // on shot 0 after both steps
    tiro[0] = Tiro{98.0f, 0.0f, 0, 1};
    key[KEY_SPACE] = 1;
    key[KEY_LEFT] = 1;
    // With seed 13 the tick spawns, and the new enemy takes record 2, the lowest free one.
    std::vector<int> seq = sequence(13, 1);
    ASSERT_EQ(seq[0] % 10, 0) << "seed 13 must spawn on its first draw";
    do_logic(keys_as_set);
    EXPECT_EQ(vidas, 0);
    EXPECT_EQ(pontos, 0);
    EXPECT_EQ(inimigo[0].ativo, 1);
    // The enemy stepped from 10 to 9 px out and was not removed, although it is well within the
    // turret's reach.
    EXPECT_FLOAT_EQ(inimigo[0].x, 9.0f);
    EXPECT_EQ(inimigo[1].ativo, 1);
    EXPECT_EQ(tiro[0].ativo, 1);
    // The shot moved from 98 to 100, onto enemy 1's place, yet no hit was counted.
    EXPECT_FLOAT_EQ(tiro[0].x, 100.0f);
    EXPECT_EQ(inimigo[2].ativo, 1) << "spawning goes on";
    EXPECT_EQ(shots_in_flight(), 1) << "nothing is fired";
    // Left from 0 wraps to 119.
    EXPECT_EQ(angulo, 119) << "turning goes on";
}

TEST_F(TurretRules, WhenLostEnemiesGatherAndThePoolFillsUp)
{
    // While lost, enemies spawn and walk in with nothing to remove them. 20000 ticks are enough
    // for the pool to fill and every enemy to reach the centre.
    vidas = 0;
    for (int i = 0; i < 20000; i++)
        do_logic(keys_as_set);
    EXPECT_EQ(enemies_in_play(), INIMIGO_MAX);
    for (const Inimigo &e : inimigo) {
        double x = e.x, y = e.y;
        // An enemy at the centre stays there, and one closer than a pixel steps past it, so every
        // enemy stays within 1 px.
        ASSERT_LE(std::sqrt(x * x + y * y), 1.0) << "every enemy ends at the centre";
    }
    do_logic(keys_as_set); // a spawn draw on a full pool changes nothing
    EXPECT_EQ(enemies_in_play(), INIMIGO_MAX);
}

TEST_F(TurretRules, TheGameIsLostAfterTenEnemiesReachTheTurret)
{
    // No key is ever pressed, so only arrivals change vidas. The cap ends a run that never loses.
    int ticks = 0;
    while (vidas > 0 && ticks < 100000) {
        do_logic(keys_as_set);
        ticks++;
    }
    EXPECT_EQ(vidas, 0);
    EXPECT_EQ(pontos, 0);
    // The first enemy alone needs at least 370 ticks from its spawn to arrive.
    EXPECT_GT(ticks, 370);
}

// ---- A full pool takes back a shot out of every enemy's reach ----

TEST_F(TurretRules, APressOnAFullPoolTakesTheLowestShotBeyond420PxOrNone)
{
    // The smallest float above 420, so the boundary is tested with no gap.
    const float just_beyond_420 = std::nextafter(420.0f, 500.0f);
    struct Case {
        const char *what;
        std::vector<std::pair<int, Tiro>> shots; // over a pool full of shots 100 px out
        int taken;                               // -1: nothing fired
    } cases[] = {
        {"all within reach", {}, -1},
        {"the lowest of several beyond", {{7, {0.0f, -1000.0f, 90, 1}}, {3, {500.0f, 0.0f, 0, 1}}}, 3},
        {"the first beyond, record 0", {{0, {-421.0f, 0.0f, 60, 1}}, {1, {0.0f, 430.0f, 30, 1}}}, 0},
        {"exactly 420 px is within reach", {{2, {420.0f, 0.0f, 0, 1}}, {4, {0.0f, -420.0f, 90, 1}}}, -1},
        {"just beyond 420 px", {{2, {420.0f, 0.0f, 0, 1}}, {5, {just_beyond_420, 0.0f, 0, 1}}}, 5},
        {"a diagonal 424 px out", {{1, {296.0f, 296.0f, 15, 1}}, {9, {300.0f, 300.0f, 15, 1}}}, 9},
        {"the last record", {{TIRO_MAX - 1, {0.0f, 2000.0f, 30, 1}}}, TIRO_MAX - 1},
    };
    // Worked case: (300, 300) is about 424.3 px out and is taken, while (296, 296) is about 418.6
    // px and stays.
    for (const Case &c : cases) {
        inicializa_jogo();
        // Every record is busy with a shot 100 px out, within reach. Each case then places its own
        // shots over these.
        for (Tiro &t : tiro)
            t = Tiro{100.0f, 0.0f, 0, 1};
        for (const auto &s : c.shots)
            tiro[s.first] = s.second;
        // A snapshot of the pool, so that every record other than the one taken can be checked as
        // unchanged.
        Tiro before[TIRO_MAX];
        std::copy(std::begin(tiro), std::end(tiro), before);
        // dispara is called alone, so the only possible draw is the shot's number.
        std::vector<int> seq = sequence(99, 2);
        angulo = 44;
        key[KEY_SPACE] = 1;
        dispara();
        EXPECT_EQ(atirou, 1) << c.what;
        // seq[1] means exactly one number was drawn, because a shot was fired. seq[0] means
        // nothing was drawn.
        EXPECT_EQ(arcade_rand(), seq[c.taken >= 0 ? 1 : 0]) << c.what << ": one draw for a shot fired";
        for (int i = 0; i < TIRO_MAX; i++) {
            const Tiro &t = tiro[i];
            if (i == c.taken) {
                EXPECT_TRUE(t.x == 0.0f && t.y == 0.0f && t.direcao == 44 && t.ativo == 1)
                    << c.what << ": record " << i << " is not the new shot";
            } else {
                EXPECT_TRUE(t.x == before[i].x && t.y == before[i].y && t.direcao == before[i].direcao &&
                            t.ativo == 1)
                    << c.what << ": record " << i << " changed";
            }
        }
        release_all_keys();
    }
}

TEST_F(TurretRules, AShotIsNeverFreedByItsDistance)
{
    // 5000 moves of 2 px carry the shot 10000 px out, and it must stay active all the way.
    for (int direction : {0, 17, 45, 90}) {
        tiro[0] = Tiro{0.0f, 0.0f, direction, 1};
        for (int i = 0; i < 5000; i++) {
            move_tiros();
            ASSERT_EQ(tiro[0].ativo, 1) << "direction " << direction << ", tick " << i;
        }
        EXPECT_NEAR(std::hypot(tiro[0].x, tiro[0].y), 10000.0, 1.0);
    }
}

// The rules of one tick written out plainly, with no record ever taken back, as a reference for
// play while the pool has a free record. Keys are given, not read.
struct PlainGame {
    // The records start zeroed, that is free, like the game's pools after inicializa_jogo.
    Tiro shots[TIRO_MAX] = {};
    Inimigo enemies[INIMIGO_MAX] = {};
    int lives = VIDAS_INICIAIS, points = 0, angle = 0, latch = 0;
    bool pool_was_full = false; // a press found no free record

    // The steps run in the same order as do_logic: turn, spawn, move enemies, fire, move shots,
    // turret test, shot test.
    void tick(bool left, bool right, bool space)
    {
        // Both sides together cancel. Worked: from 119 with right, the angle reaches 120 and the
        // modulo brings it back to 0.
        angle += (right ? 1 : 0) - (left ? 1 : 0);
        if (angle < 0)
            angle += 120;
        angle %= 120;
        // The direction is drawn only when a free record is found, so a full pool costs one draw
        // instead of two.
        if (arcade_rand() % 10 == 0)
            for (Inimigo &e : enemies)
                if (!e.ativo) {
                    double r = (arcade_rand() % 720) * PI / 60.0;
                    e = Inimigo{static_cast<float>(std::cos(r) * 400.0), static_cast<float>(std::sin(r) * 400.0), 1};
                    break;
                }
        for (Inimigo &e : enemies) {
            if (!e.ativo)
                continue;
            const float x = e.x, y = e.y;
            // The distance is worked in double and rounded to float, and the step is then worked
            // in float, as in TheStepIsWorkedInFloat.
            const float d = static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
            if (d != 0.0f) {
                e.x = x - x / d;
                e.y = y - y / d;
            }
        }
        // While lost, firing and the latch stay as they are.
        if (lives != 0) {
            if (space && !latch) {
                Tiro *free_one = std::find_if(std::begin(shots), std::end(shots), [](const Tiro &t) { return !t.ativo; });
                if (free_one != std::end(shots)) {
                    // The shot's number is drawn and discarded, which keeps the sequence in step
                    // with novo_tiro.
                    arcade_rand();
                    *free_one = Tiro{0.0f, 0.0f, angle, 1};
                } else {
                    pool_was_full = true;
                }
                // The latch closes even when no record was free, so holding the key does not fire
                // later into a record that has since been freed.
                latch = 1;
            } else if (!space && latch) {
                latch = 0;
            }
        }
        for (Tiro &t : shots) {
            if (!t.ativo)
                continue;
            double r = t.direcao * PI / 60.0;
            t.x = static_cast<float>(t.x + 2.0 * std::cos(r));
            t.y = static_cast<float>(t.y + 2.0 * std::sin(r));
        }
        // Lost before this tick: both collision tests are skipped.
        if (lives == 0)
            return;
        for (Inimigo &e : enemies)
            if (e.ativo && static_cast<double>(e.x) * e.x + static_cast<double>(e.y) * e.y <= 900.0) {
                // Several enemies can arrive in one tick, and lives must not go below zero.
                if (lives != 0)
                    lives--;
                e.ativo = 0;
            }
        // If the last life went in the turret test, the shot test does not run in this tick.
        if (lives == 0)
            return;
        for (Tiro &t : shots) {
            if (!t.ativo)
                continue;
            for (Inimigo &e : enemies) {
                if (!e.ativo)
                    continue;
                // The difference is taken in float and then truncated toward zero, as in
                // TheOffsetIsAFloatDifferenceTruncatedTowardZero.
                const double dx = std::trunc(t.x - e.x), dy = std::trunc(t.y - e.y);
                // Truncated offsets of (9, 0) give 81, a hit. (9, 1) gives exactly 82, no hit.
                if (dx * dx + dy * dy < 82.0) {
                    t.ativo = 0;
                    e.ativo = 0;
                    points++;
                    break;
                }
            }
        }
    }
};

TEST_F(TurretRules, WhileThePoolHasAFreeRecordPlayFollowsThePlainRules)
{
    // A minute of steady firing while sweeping the turret to and fro, compared tick by tick, with
    // lives enough to play it all.
    const int ticks = 2148;
    // With 1000 lives the game cannot reach Lost within the run, so both collision tests run every
    // tick.
    const int lives = 1000;
    // Right is held for the first 300 ticks of every 600. In the other 300, left is held for 120
    // of every 150. The fire key is down on each eighth tick and whenever tick % 53 is 1.
    auto keys = [](int tick, bool *left, bool *right, bool *space) {
        *right = tick % 600 < 300;
        *left = !*right && tick % 150 < 120;
        *space = tick % 8 == 0 || tick % 53 == 1;
    };
    // Both runs start from the same seed, so the plain model and the game draw identical numbers.
    arcade_srand(1);
    // plain[t + 1] holds the state after tick t, and each tick works on a copy of the previous
    // state.
    std::vector<PlainGame> plain(1);
    plain[0].lives = lives;
    for (int tick = 0; tick < ticks; tick++) {
        bool left, right, space;
        keys(tick, &left, &right, &space);
        plain.push_back(plain.back());
        plain.back().tick(left, right, space);
    }
    // The plain model takes no record back, so it matches the game only while every press found a
    // free record.
    ASSERT_FALSE(plain.back().pool_was_full) << "the script must keep a free record";

    // Reseeding makes the game draw the same numbers the model drew.
    arcade_srand(1);
    vidas = lives;
    for (int tick = 0; tick < ticks; tick++) {
        bool left, right, space;
        keys(tick, &left, &right, &space);
        key[KEY_LEFT] = left;
        key[KEY_RIGHT] = right;
        key[KEY_SPACE] = space;
        do_logic(keys_as_set);
        // Every field is compared after every tick, so the first tick that differs is reported.
        const PlainGame &p = plain[tick + 1];
        ASSERT_EQ(angulo, p.angle) << "tick " << tick;
        ASSERT_EQ(atirou, p.latch) << "tick " << tick;
        ASSERT_EQ(vidas, p.lives) << "tick " << tick;
        ASSERT_EQ(pontos, p.points) << "tick " << tick;
        for (int i = 0; i < TIRO_MAX; i++)
            ASSERT_TRUE(tiro[i].ativo == p.shots[i].ativo && tiro[i].x == p.shots[i].x &&
                        tiro[i].y == p.shots[i].y && tiro[i].direcao == p.shots[i].direcao)
                << "shot " << i << " differs in tick " << tick;
        for (int i = 0; i < INIMIGO_MAX; i++)
            ASSERT_TRUE(inimigo[i].ativo == p.enemies[i].ativo && inimigo[i].x == p.enemies[i].x &&
                        inimigo[i].y == p.enemies[i].y)
                << "enemy " << i << " differs in tick " << tick;
    }
    EXPECT_GE(pontos, 20) << "the script must score often";
    // Shots are never freed by distance, so many misses pile up far out.
    EXPECT_GT(shots_in_flight(), 150) << "many shots fly on far out";
}

TEST_F(TurretRules, TheGunKeepsFiringAfter300Misses)
{
    // A press every other tick while turning, with no enemy to hit (the pool is full of enemies
    // far away, so none spawns): 1000 shots from 300 records.
    for (Inimigo &e : inimigo)
        e = Inimigo{-100000.0f, -100000.0f, 1};
    // Turning spreads the shots over every direction.
    key[KEY_RIGHT] = 1;
    for (int press = 0; press < 1000; press++) {
        // The record expected to be used is the lowest free one or, if none is free, the lowest
        // one beyond 420 px.
        int expected = -1;
        for (int i = 0; i < TIRO_MAX && expected < 0; i++)
            if (!tiro[i].ativo)
                expected = i;
        for (int i = 0; i < TIRO_MAX && expected < 0; i++)
            if (std::hypot(tiro[i].x, tiro[i].y) > 420.0)
                expected = i;
        // If every record holds a shot within 420 px, this press would fire nothing, so the run
        // stops here.
        ASSERT_GE(expected, 0) << "press " << press << ": a shot in reach filled every record";
        tick_with_space(true);
        // The new shot carries this tick's angle and is 2 px out, having moved once in its own
        // tick.
        ASSERT_EQ(tiro[expected].direcao, angulo) << "press " << press << " fired no shot";
        ASSERT_NEAR(std::hypot(tiro[expected].x, tiro[expected].y), 2.0, 1e-5)
            << "press " << press << " fired no shot";
        // Releasing the key opens the latch, so the next loop pass is a new press.
        tick_with_space(false);
    }
    // After 1000 presses with no hits, all 300 records are busy.
    EXPECT_EQ(shots_in_flight(), TIRO_MAX);
    EXPECT_EQ(pontos, 0);
    EXPECT_EQ(vidas, VIDAS_INICIAIS);
}

TEST_F(TurretRules, AShotFlyingStraightRightReachesTheEdgeAt160Ticks)
{
    // Direction 0 flies along +x, so 160 moves of 2 px end at exactly 320.
    tiro[0] = Tiro{0.0f, 0.0f, 0, 1};
    for (int i = 0; i < 160; i++)
        move_tiro(0);
    EXPECT_FLOAT_EQ(tiro[0].x, 320.0f);
    // The shot is still active at 320 px: no edge of any kind frees it.
    EXPECT_EQ(tiro[0].ativo, 1);
}

} // namespace
