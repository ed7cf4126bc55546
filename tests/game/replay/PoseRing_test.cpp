// The ring of poses on its own: it wraps, keeps its newest samples, lets a late body read
// as its first pose, reuses dropped tracks and blends between two samples.
#include "game/replay/PoseRing.h"

#include <gtest/gtest.h>

using game::PoseRing;
using game::RecordedPose;

namespace {
RecordedPose at(float x) {
    return {{x, 0, 0}, x * 10};
}
} // namespace

TEST(PoseRing, WrapsAndKeepsTheNewestSamples) {
    PoseRing ring;
    ring.reset(5, 2);
    const int t = ring.addTrack();
    for (int step = 0; step < 8; ++step) {
        ring.beginSample();
        ring.write(t, at(static_cast<float>(step)));
        EXPECT_EQ(ring.size(), std::min(step + 1, 5));
    }
    EXPECT_EQ(ring.written(), 8);
    // Ages 0..4 are steps 7..3; older ages read as the oldest kept.
    for (int age = 0; age < 5; ++age)
        EXPECT_FLOAT_EQ(ring.at(t, age).position.x, static_cast<float>(7 - age)) << age;
    EXPECT_FLOAT_EQ(ring.at(t, 9).position.x, 3);
    EXPECT_FLOAT_EQ(ring.at(t, 2).rotation, 50);
}

TEST(PoseRing, ALateBodyReadsAsItsFirstPoseAndDroppedRoomIsReused) {
    PoseRing ring;
    ring.reset(4, 1);
    const int early = ring.addTrack();
    for (int step = 0; step < 3; ++step) {
        ring.beginSample();
        ring.write(early, at(1));
    }
    const int late = ring.addTrack(); // past the room kept: the block grows
    ring.beginSample();
    ring.write(early, at(1));
    ring.write(late, at(9));
    for (int age = 0; age < 4; ++age)
        EXPECT_FLOAT_EQ(ring.at(late, age).position.x, 9) << age;
    EXPECT_FLOAT_EQ(ring.at(early, 3).position.x, 1);

    ring.dropTrack(early);
    EXPECT_FALSE(ring.live(early));
    const int again = ring.addTrack();
    EXPECT_EQ(again, early);
    ring.beginSample();
    ring.write(again, at(5));
    ring.write(late, at(9));
    EXPECT_FLOAT_EQ(ring.at(again, 3).position.x, 5); // nothing of the dropped body is left
    EXPECT_EQ(ring.trackCount(), 2);
}

TEST(PoseRing, BlendsBetweenTwoSamples) {
    PoseRing ring;
    ring.reset(3, 1);
    const int t = ring.addTrack();
    for (float x : {0.0f, 2.0f, 4.0f}) {
        ring.beginSample();
        ring.write(t, at(x));
    }
    EXPECT_FLOAT_EQ(ring.sample(t, 0.5f).position.x, 3); // between ages 0 (4) and 1 (2)
    EXPECT_FLOAT_EQ(ring.sample(t, 1.75f).position.x, 0.5f);
    EXPECT_FLOAT_EQ(ring.sample(t, 1.75f).rotation, 5);
    EXPECT_FLOAT_EQ(ring.sample(t, 7).position.x, 0); // clamped to the oldest
}
