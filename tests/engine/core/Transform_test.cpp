// Transforms: world and local poses through the parent chain, the change counter, and
// reparenting that keeps the world pose.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace engine;

TEST(Transform, WorldAndLocalFollowTheParentChain) {
    Engine engine;
    auto& parent = engine.scene().createObject("p");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalRotation(90);
    parent.transform().setLocalScale({2, 2, 1});
    auto& child = engine.scene().createObject("c", &parent);
    child.transform().setLocalPosition({1, 0, 0});
    // Scale, then turn, then shift: (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_FLOAT_EQ(child.transform().rotation(), 90);
    // The way back: less the parent's position (0, -4), turned by -90 degrees (-4, 0), halved (-2,
    // 0).
    child.transform().setPosition(Vec3{10, -4, 0});
    EXPECT_NEAR(child.transform().localPosition().x, -2, 1e-5);
    EXPECT_NEAR(child.transform().localPosition().y, 0, 1e-5);
    // Only the parent changes next, yet the child's counter must rise, as its world pose moved.
    std::uint32_t v = child.transformVersion();
    parent.transform().setLocalRotation(450); // never wrapped
    EXPECT_FLOAT_EQ(parent.transform().rotation(), 450);
    EXPECT_GT(child.transformVersion(), v);
    child.setParent(nullptr);
    // Local (-2, 0) doubled is length 4 at angle pi; the parent's 450 degrees add 2.5 pi.
    EXPECT_NEAR(child.transform().position().x, 10 + 4 * std::cos(kPi * 2.5f + kPi), 1e-4);
    EXPECT_EQ(engine.scene().roots().size(), 2u);
}
