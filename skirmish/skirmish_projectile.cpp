#include "skirmish_projectile.h"

#include <cstddef>

#include "skirmish_enemy.h"
#include "skirmish_rules.h"

std::vector<Projectile *> Projectile::projectiles;

// The object is listed before any of its fields is set.
Projectile::Projectile(bool f, float x0, float y0, int h)
{
    projectiles.push_back(this);
    friendly = f;
    x = x0;
    y = y0;
    heading = h;
}

// Moves one step; in the walled arena a shot beyond a wall ends. A player's shot kills the first
// listed enemy whose open 10 by 50 box holds it; an enemy's shot in the player's box costs a hit
// point, and the last one stops everything at once: the shot stays as it is, listed, and returns
// true. Every end deletes the shot and returns false.
bool Projectile::act()
{
    double c, s;
    unit_vector(heading, &c, &s);
    x = static_cast<float>(x + c);
    y = static_cast<float>(y + s);

    if (!open_arena && (x < 0 || x > SCREEN_WIDTH || y < 0 || y > SCREEN_HEIGHT)) {
        delete this;
        return false;
    }

    if (friendly) {
        for (size_t i = 0; i < Enemy::enemies.size(); i++) {
            Enemy *e = Enemy::enemies[i];
            if (x > e->x - HIT_HALF_WIDTH && x < e->x + HIT_HALF_WIDTH && y > e->y - HIT_HALF_HEIGHT &&
                y < e->y + HIT_HALF_HEIGHT) {
                e->kill();
                delete this;
                return false;
            }
        }
    } else if (!open_arena) {
        if (x > player_x - PLAYER_HIT_HALF_WIDTH && x < player_x + PLAYER_HIT_HALF_WIDTH &&
            y > player_y - PLAYER_HIT_HALF_HEIGHT && y < player_y + PLAYER_HIT_HALF_HEIGHT) {
            player_hp--;
            if (player_hp == 0)
                return true;
            delete this;
            return false;
        }
    }
    return true;
}

// An entry whose shot ended is removed in place, so the index stays on the entry that moved down.
// The shot that takes the last hit point lives on with hp at 0; no later shot acts then.
bool Projectile::Pact()
{
    size_t i = 0;
    while (i < projectiles.size()) {
        if (!projectiles[i]->act())
            projectiles.erase(projectiles.begin() + static_cast<std::ptrdiff_t>(i));
        else if (player_hp == 0)
            return false;
        else
            i++;
    }
    return true;
}
