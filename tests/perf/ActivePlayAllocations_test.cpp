// Minutes of active play allocate nothing: the arena fight of the autopilot against a
// stream of enemies, after half a minute of warm-up, with every heap allocation counted.
// The warm-up fills what fills once (Box2D's blocks, the event and contact tables, the
// scheduled-call pool's spares); fresh enemies are made outside the count (that is
// loading), and so is the creation of their parts kept switched off (see ActivePlay.h).
#include "bench/CountingAllocator.h"
#include "tests/perf/ActivePlay.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWarmUpFrames = 1800;
// Three minutes, so that every kind of action comes in them: a single minute missed one
// kind or another on half the seeds, and another machine plays another game from the same
// seed.
constexpr int kMinutes = 3;

} // namespace

TEST(ActivePlay, MinutesOfFightingAllocateNothing) {
    perf::ActivePlay play(3);
    ASSERT_TRUE(play.ready());
    for (int i = 0; i < kWarmUpFrames; ++i)
        play.frame();
    const perf::PlayCounts before = play.counts();
    const std::uint64_t allocated = bench::allocationCount() - play.spawnAllocations();
    bench::traceAllocations(true);
    for (int i = 0; i < kMinutes * perf::ActivePlay::kFramesPerMinute; ++i)
        play.frame();
    bench::traceAllocations(false);
    const std::uint64_t made = bench::allocationCount() - play.spawnAllocations() - allocated;
    const perf::PlayCounts& c = play.counts();

    // The minutes really were active play.
    EXPECT_GT(c.kicks - before.kicks, 10);
    EXPECT_GT(c.takes - before.takes, 0);
    EXPECT_GT(c.throws - before.throws, 0);
    EXPECT_GT(c.shots - before.shots, 0);
    EXPECT_GT(c.hits - before.hits, 100);
    EXPECT_GT(c.deaths - before.deaths, 2);
    EXPECT_GT(c.pickUps - before.pickUps, 0);

    EXPECT_EQ(made, 0u) << "allocations in " << kMinutes
                        << " minutes of play; where they came from:";
    if (made != 0)
        bench::printAllocationTraces(stdout);
}
