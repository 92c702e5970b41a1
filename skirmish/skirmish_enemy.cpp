#include "skirmish_enemy.h"

#include <algorithm>

#include "arcade_random.h"
#include "skirmish_projectile.h"
#include "skirmish_rules.h"

const int HALF_TURN = 128;
const int FULL_TURN = 256;

std::vector<Enemy *> Enemy::enemies;

// The object is listed before any of its fields is set; the heading is the third random draw
// of a new enemy, after its x and y.
Enemy::Enemy(int x0, int y0)
{
    enemies.push_back(this);
    x = static_cast<float>(x0);
    y = static_cast<float>(y0);
    heading = arcade_rand() % FULL_TURN;
    cooldown = ENEMY_FIRST_COOLDOWN;
}

// True when moving from `pos` by `step` ends beyond one of the walls at 0 and `limit`.
static bool beyond_after(double pos, double step, double limit)
{
    double end = pos + step;
    return (step < 0 && end < 0) || (step > 0 && end > limit);
}

// The wall test is strict and leaves the position as it is. An enemy turns about only while it is
// beyond a wall and still heading out through it: the step back can round to a hair beyond the
// wall, and turning again there would pin the enemy to the wall for good.
// In a corner, turning about from one wall can lead straight out through the other (an enemy born
// at (0, 0) heading out through one wall and in through the other); turning about again and again
// would hold it there for ever. When the turned heading would cross the other wall within
// CORNER_LOOKAHEAD_STEPS steps, the enemy reverses only the part of its heading that leads out
// through the wall it is beyond, which takes it back into the arena.
void Enemy::act()
{
    double c, s;
    unit_vector(heading, &c, &s);
    x = static_cast<float>(x + ENEMY_SPEED * c);
    y = static_cast<float>(y + ENEMY_SPEED * s);

    if (!open_arena) {
        bool out_x = (x < 0 && c < 0) || (x > SCREEN_WIDTH && c > 0);
        bool out_y = (y < 0 && s < 0) || (y > SCREEN_HEIGHT && s > 0);
        const double lookahead = CORNER_LOOKAHEAD_STEPS * ENEMY_SPEED;
        if (out_x && !out_y && beyond_after(y, -s * lookahead, SCREEN_HEIGHT))
            heading = (HALF_TURN - heading + FULL_TURN) % FULL_TURN;
        else if (out_y && !out_x && beyond_after(x, -c * lookahead, SCREEN_WIDTH))
            heading = (FULL_TURN - heading) % FULL_TURN;
        else if (out_x || out_y)
            heading = (heading + HALF_TURN) % FULL_TURN;
    }

    cooldown--;
    if (cooldown < 0) {
        float dx = player_x - x;
        int ox = ENEMY_AIM_OFFSET - arcade_rand() % ENEMY_AIM_SPREAD;
        float dy = player_y - y;
        int oy = ENEMY_AIM_OFFSET - arcade_rand() % ENEMY_AIM_SPREAD;
        int angle = aim_angle(ox + dx, oy + dy);
        new Projectile(false, static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y)),
                       angle);
        cooldown = ENEMY_FIRE_COOLDOWN;
    }
}

// Scores, leaves the list (the others keep their order), appends a replacement drawn as x, y,
// heading, and only then deletes itself; the caller must not touch it afterwards.
void Enemy::kill()
{
    score += KILL_POINTS;
    enemies.erase(std::find(enemies.begin(), enemies.end(), this));
    int nx = arcade_rand() % SCREEN_WIDTH;
    int ny = arcade_rand() % SCREEN_HEIGHT;
    new Enemy(nx, ny);
    delete this;
}

// An index runs up to the list's size as it stands at each test.
void Enemy::Eact()
{
    for (size_t i = 0; i < enemies.size(); i++)
        enemies[i]->act();
}
