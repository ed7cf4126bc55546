// With the counting allocator: once the ring is sized and every body has its track,
// recording a step allocates nothing, and neither does a frame of the replay itself
// (its held frame, the recorded poses drawn, its overlay).
#include "ReplayRun.h"
#include "bench/CountingAllocator.h"

#include <gtest/gtest.h>

using replay_test::ReplayRun;

TEST(ReplayAllocations, RecordingAndReplayingAllocateNothingAfterTheStart) {
    ReplayRun r(true);
    r.knockOutStep = -1;
    r.run(60); // started, every body tracked, the ring filling

    // Past the ring's size, so that it wraps under the count.
    const std::uint64_t before = bench::allocationCount();
    for (int i = 0; i < 400; ++i)
        r.replay->onPhysicsStep();
    EXPECT_EQ(bench::allocationCount() - before, 0u);

    ASSERT_TRUE(r.replay->play(r.player, r.enemy));
    for (int i = 0; i < 5; ++i) // the first drawings make the overlay's text
        r.sb.engine.runFrame(0.02f);
    ASSERT_TRUE(r.replay->replaying());
    const std::uint64_t held = bench::allocationCount();
    bench::traceAllocations(true);
    for (int i = 0; i < 100; ++i)
        r.sb.engine.runFrame(0.02f);
    bench::traceAllocations(false);
    const std::uint64_t made = bench::allocationCount() - held;
    EXPECT_EQ(made, 0u);
    if (made)
        bench::printAllocationTraces(stderr);
    EXPECT_TRUE(r.replay->replaying());
    EXPECT_EQ(r.heldFrames(), 105);
}
