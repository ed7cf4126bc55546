/*
 * Checks the numeric edges of the math helpers: when a vector is too short to normalize, how near
 * counts as equal, and how an angle becomes a quaternion's z.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

TEST(Math, NormalizeGivesZeroAtOrBelowTheThreshold) {
    EXPECT_EQ(Vec3(0.00001f, 0, 0).normalized(), Vec3());
    EXPECT_EQ(Vec2(0, 0).normalized(), Vec2());
    Vec3 n = Vec3(0.00002f, 0, 0).normalized();
    EXPECT_FLOAT_EQ(n.x, 1.0f);
    Vec2 d = Vec2(3, 4).normalized();
    EXPECT_FLOAT_EQ(d.x, 0.6f);
    EXPECT_FLOAT_EQ(d.y, 0.8f);
}

// An offset of 5e-6 squares to 2.5e-11, below 1e-10; 2e-5 squares to 4e-10, above it.
TEST(Math, ApproximateEqualityIsASquaredDistanceBelow1e10) {
    EXPECT_TRUE(approxEqual(Vec2(1, 1), Vec2(1 + 5e-6f, 1)));
    EXPECT_FALSE(approxEqual(Vec2(1, 1), Vec2(1 + 2e-5f, 1)));
    EXPECT_TRUE(approxEqual(Color(1, 0, 0, 0.5f), Color(1, 0, 0, 0.5f)));
    EXPECT_FALSE(approxEqual(Color(1, 0, 0, 0.5f), Color(1, 0, 0, 0.51f)));
}

TEST(Math, QuaternionZIsSineOfHalfTheAngle) {
    EXPECT_NEAR(quaternionZ(0), 0, 1e-7);
    EXPECT_NEAR(quaternionZ(90), std::sin(kPi / 4), 1e-6);
    // Half of -60 degrees is -30, whose sine is -0.5.
    EXPECT_NEAR(quaternionZ(-60), -0.5f, 1e-6);
    // Continuous angles: a full turn flips the sign, as for a quaternion.
    EXPECT_NEAR(quaternionZ(370), -quaternionZ(10), 1e-6);
}
