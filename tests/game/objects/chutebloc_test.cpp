// The crumbling block's timeline: the first shrink from the designer's size, the later ones
// from the block's own, the step it disappears on.
#include "CombatScene.h"

#include "game/objects/chutebloc.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;

TEST(chutebloc, ShrinksFromTheDesignersSizeFirstAndFromItsOwnAfterwards) {
    CombatScene s;
    SceneObject& o = s.scene().createObject("Bloc");
    o.transform().setLocalScale({2, 2, 1});
    auto& b = o.addComponent<game::chutebloc>();
    b.ShieldBase = 1.5f; // loaded by the first enabling, then replaced by the scale 2
    b.lowShield = 0.5f;
    struct Row {
        int step;
        float scale, time;
        bool active;
    } first[] = {
        {1, 1.5f, 1.0f, true},
        {2, 1.0f, 0.5f, true},
        {3, 0.5f, 0.0f, false}, // below 0.05 after the shrink: gone on the same step
    };
    int done = 0;
    for (const Row& r : first) {
        s.step(r.step - done);
        done = r.step;
        EXPECT_FLOAT_EQ(o.transform().localScale().x, r.scale) << r.step;
        EXPECT_FLOAT_EQ(o.transform().localScale().z, r.scale) << r.step;
        EXPECT_FLOAT_EQ(b.time, r.time) << r.step;
        EXPECT_EQ(o.activeSelf(), r.active) << r.step;
    }
    EXPECT_FLOAT_EQ(b.ShieldBase, 2);
    s.step(10);
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 0.5f); // nothing runs while it is off

    o.setActive(true); // switched on again: full size again, its own this time
    Row again[] = {{1, 2.0f, 1.5f, true}, {4, 0.5f, 0.0f, false}};
    done = 0;
    for (const Row& r : again) {
        s.step(r.step - done);
        done = r.step;
        EXPECT_FLOAT_EQ(o.transform().localScale().x, r.scale) << "again " << r.step;
        EXPECT_FLOAT_EQ(b.time, r.time) << "again " << r.step;
        EXPECT_EQ(o.activeSelf(), r.active) << "again " << r.step;
    }
}

TEST(chutebloc, WithoutADesignerSizeTheFirstEnablingLeavesItWhole) {
    CombatScene s;
    SceneObject& o = s.scene().createObject("Bloc");
    o.transform().setLocalScale({1.2f, 1.2f, 1});
    auto& b = o.addComponent<game::chutebloc>();
    b.lowShield = 0.3f;
    s.step(20);
    EXPECT_TRUE(o.activeSelf());
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 1.2f);
    // Off and on again, it shrinks from its own size: 1.2, 0.9, 0.6, 0.3, then 0 is gone.
    o.setActive(false);
    o.setActive(true);
    s.step(3);
    EXPECT_NEAR(o.transform().localScale().x, 0.6f, 1e-5f);
    EXPECT_TRUE(o.activeSelf());
    s.step(1);
    EXPECT_FALSE(o.activeSelf());
}
