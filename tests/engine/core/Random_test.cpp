// The seeded random generator: the bounds of its ranges and the same sequence for the same
// seed.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

TEST(Random, IntegerRangesExcludeTheUpperBoundFloatRangesIncludeBoth) {
    Random r(42);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = r.range(0, 21);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 21);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 21u); // a roll in 0..20 has 21 values
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(-3, -2), -3);
    for (int i = 0; i < 5000; ++i) {
        float f = r.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(Random, SameSeedSameSequence) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        auto x = a.nextU32();
        EXPECT_EQ(x, b.nextU32());
        differs |= x != c.nextU32();
    }
    EXPECT_TRUE(differs);
    a.setSeed(7);
    b.setSeed(7);
    EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}
