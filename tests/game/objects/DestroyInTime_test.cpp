/*
 * Checks a step counter that switches its object off, or destroys it, once its limit is reached.
 * The tests run a real engine in frames of 0.02 s, one fixed step each, so frames and counted
 * steps match. The count belongs to one activation: it starts again from zero when the object is
 * reactivated or when time is written.
 */
#include "game/objects/DestroyInTime.h"

#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace engine;
using game::DestroyInTime;

namespace {
// Steps until the object switches itself off, counted from its activation.
int lifetimeInSteps(int timeToDesactive) {
    Engine e;
    auto& obj = e.scene().createObject("Kick1");
    obj.addComponent<DestroyInTime>().timeToDesactive = timeToDesactive;
    int steps = 0;
    // The cap of 100 turns an object that never switches off into a failed comparison instead of
    // an endless loop.
    while (obj.activeSelf() && steps < 100) {
        e.runFrame(0.02f);
        ++steps;
    }
    return steps;
}
} // namespace

TEST(DestroyInTime, SwitchesOffAfterItsNumberOfSteps) {
    struct Case {
        // Limits of 0 and -5 still take one step, since the check only happens when a step runs.
        int timeToDesactive, steps;
    } cases[] = {{1, 1}, {0, 1}, {-5, 1}, {5, 5}, {39, 39}};
    for (auto& c : cases)
        EXPECT_EQ(lifetimeInSteps(c.timeToDesactive), c.steps) << c.timeToDesactive;
}

TEST(DestroyInTime, ReactivationStartsAFreshCountAndWritingTimeRestartsIt) {
    Engine e;
    auto& obj = e.scene().createObject("dust");
    auto& d = obj.addComponent<DestroyInTime>();
    d.timeToDesactive = 4;
    e.runFrame(0.02f);
    e.runFrame(0.02f);
    obj.setActive(false);
    for (int i = 0; i < 10; ++i)
        e.runFrame(0.02f); // no counting while inactive
    obj.setActive(true);
    EXPECT_EQ(d.time, 0);
    // Had the two earlier steps been kept, the limit of 4 would be reached during these three.
    for (int i = 0; i < 3; ++i)
        e.runFrame(0.02f);
    EXPECT_TRUE(obj.activeSelf());
    d.time = 0; // a reflected bullet gets its full life again
    for (int i = 0; i < 3; ++i)
        e.runFrame(0.02f);
    EXPECT_TRUE(obj.activeSelf());
    e.runFrame(0.02f);
    EXPECT_FALSE(obj.activeSelf());
}

TEST(DestroyInTime, DestroyPermaDestroysTheObject) {
    Engine e;
    auto& obj = e.scene().createObject("bullet");
    auto& d = obj.addComponent<DestroyInTime>();
    d.timeToDesactive = 2;
    d.DestroyPerma = true;
    // The handle turns false once the object is destroyed, whereas obj and d dangle after the
    // second frame.
    Handle<SceneObject> h(obj);
    e.runFrame(0.02f);
    EXPECT_TRUE(h);
    e.runFrame(0.02f);
    EXPECT_FALSE(h);
    EXPECT_EQ(e.scene().find("bullet"), nullptr);
}
