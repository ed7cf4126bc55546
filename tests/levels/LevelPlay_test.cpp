// Every level of the course finished by the autopilot at difficulty 1 on three seeds, each
// within twenty minutes of game time (restarts after a death included). Most take one to
// three; the margin is for other machines, where the same seed can play another game: the
// limit must hold for nearly every game a level can give, not only for these three.
#include "tests/levels/LevelPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kLevels = 30;

class EveryLevel : public testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsFinishedByTheAutopilotOnThreeSeeds) {
    const int level = GetParam();
    std::vector<float> times;
    int deaths = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        levels::Setup setup;
        setup.level = level;
        setup.seed = seed;
        setup.timeLimit = 1200;
        const levels::Result r = levels::play(setup);
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_TRUE(r.finished) << "level " << level << ", seed " << seed << ": not finished in "
                                << r.time << " s with " << r.deaths << " deaths";
        if (r.finished)
            times.push_back(r.time);
        deaths += r.deaths;
    }
    std::sort(times.begin(), times.end());
    const float median = times.empty() ? 0 : times[times.size() / 2];
    std::printf("level %d: %zu/3 seeds finished, median %.1f s, %d deaths\n", level, times.size(),
                median, deaths);
    RecordProperty("finished", static_cast<int>(times.size()));
    RecordProperty("median_seconds", std::to_string(median));
    RecordProperty("deaths", deaths);
}

// Level 8's pit has a death zone at its bottom and a platform shuttling across it: the autopilot
// waits at the edge for the platform, rides it and steps off on the far side, and while fighting
// near the pit (an enemy out on the platform or falling in) it does not follow the enemy over the
// edge. Every seed gets across without losing a life.
TEST(Pit, LevelEightIsCrossedOnThePlatform) {
    for (unsigned seed : {1u, 2u, 3u}) {
        levels::Setup setup;
        setup.level = 8;
        setup.seed = seed;
        setup.timeLimit = 300;
        setup.stopPast = 51; // the pit ends at 50
        const levels::Result r = levels::play(setup);
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_TRUE(r.past) << "seed " << seed << ": still short of the far side after " << r.time
                            << " s";
        EXPECT_EQ(r.deaths, 0) << "seed " << seed << ": " << r.deaths
                               << " deaths before the far side";
        std::printf("level 8 seed %u: past the pit after %.1f s, %d deaths\n", seed, r.time,
                    r.deaths);
    }
}

// Firearms and turrets shoot the bullets the play scene holds: a scene without them made every
// gun and turret of the course fire nothing. Level 11's turrets fire from the start; level
// 23's gunners once the autopilot has walked into them.
TEST(Shots, TheTurretsAndGunnersOfALevelFire) {
    for (int level : {11, 23}) {
        levels::Setup setup;
        setup.level = level;
        setup.timeLimit = 90;
        const levels::Result r = levels::play(setup);
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_GT(r.shots, 0) << "level " << level << ": no shot in " << r.time << " s";
        std::printf("level %d: %d shots in %.1f s\n", level, r.shots, r.time);
    }
}

INSTANTIATE_TEST_SUITE_P(Course, EveryLevel, testing::Range(1, kLevels + 1),
                         [](const testing::TestParamInfo<int>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Level%02d", info.param);
                             return std::string(name);
                         });

} // namespace
