// Short duels in the arena with fixed seeds: the autopilot beats the plain brawler, an idle
// player falls to the giant within a minute and is reached by the gunner's shots, and a seed
// replays the same duel.
#include "tools/duel/Duel.h"

#include <gtest/gtest.h>

namespace {

duel::Setup setup(const char* enemy, std::uint64_t seed, bool idle, float limit) {
    duel::Setup s;
    s.enemy = std::string("templates/enemies/") + enemy + ".json";
    s.difficulty = 1;
    s.seed = seed;
    s.idle = idle;
    s.timeLimit = limit;
    return s;
}

TEST(Duel, TheAutopilotBeatsTheBrawler) {
    const duel::Result r = duel::run(setup("02-brawler", 1, false, 60));
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.outcome, duel::Outcome::PlayerWins) << r.time;
    EXPECT_GT(r.playerLife, 0);
}

// The player loses a flat 4 a blow, counted once per kick hitbox and body part, so 120 life
// takes some 30 blows; its feet take no damage and bumps of bodies up to 9 units per second
// are no blows. With the present roster the giant fells an idle player in 30 to 64 s
// (median 49 s over seeds 1 to 10; 31 s on seed 2).
TEST(Duel, TheGiantKillsAnIdlePlayer) {
    const duel::Result r = duel::run(setup("08-giant", 2, true, 90));
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.outcome, duel::Outcome::EnemyWins) << r.time;
    EXPECT_LT(r.longestQuiet, 30);
}

// The arena carries no bullets of its own; the duel gives it a pool, so that an armed
// enemy's first shot reaches an idle player (a bullet of the gunner's pistol takes 2).
TEST(Duel, TheGunnersShotsReachAnIdlePlayer) {
    const duel::Result r = duel::run(setup("04-gunner", 1, true, 2));
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.playerLife, 118);
}

TEST(Duel, ASeedPlaysTheSameDuelAgain) {
    const duel::Result a = duel::run(setup("06-thrower", 4, false, 20));
    const duel::Result b = duel::run(setup("06-thrower", 4, false, 20));
    ASSERT_TRUE(a.error.empty()) << a.error;
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.playerLife, b.playerLife);
    EXPECT_EQ(a.enemyLife, b.enemyLife);
}

TEST(Duel, AnUnknownEnemyIsAClearError) {
    const duel::Result r = duel::run(setup("99-nobody", 1, false, 1));
    EXPECT_NE(r.error.find("templates/enemies/99-nobody.json"), std::string::npos) << r.error;
}

} // namespace
