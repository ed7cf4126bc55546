// World bounds: the default box around the static colliders, loose bodies that leave it are
// destroyed, bodies of an assembly (a fighter) stay and are reported.
#include "PhysicsTestScene.h"

#include "engine/physics/CollisionGroup.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace physics_test;

TEST(WorldBounds, DefaultIsTheStaticCollidersWithRoomAroundThem) {
    PhysicsScene s;
    WorldBounds b;
    EXPECT_FALSE(s.physics.worldBounds(b)); // nothing static: no bounds
    s.ground({0, -0.5f}, {40, 1});
    s.ground({20, 5}, {2, 10}, 0, "wall");
    ASSERT_TRUE(s.physics.worldBounds(b));
    EXPECT_NEAR(b.min.x, -70, 0.2f);
    EXPECT_NEAR(b.max.x, 21 + 50, 0.2f);
    EXPECT_NEAR(b.min.y, -51, 0.2f);
    EXPECT_NEAR(b.max.y, 10 + 100, 0.2f);
    s.physics.setWorldBounds({{5, 5}, {-5, -5}}); // either order
    ASSERT_TRUE(s.physics.worldBounds(b));
    EXPECT_EQ(b.min.x, -5);
    EXPECT_EQ(b.max.y, 5);
    s.physics.useAutomaticWorldBounds();
    ASSERT_TRUE(s.physics.worldBounds(b));
    EXPECT_NEAR(b.min.x, -70, 0.2f);
}

// The screen's buttons are static shapes on a layer that meets nothing, riding with the
// camera: counted, they carried the bounds down with a fighter falling out of a level, which
// then fell for ever instead of dying.
TEST(WorldBounds, ShapesOnALayerThatMeetsNothingDoNotCount) {
    PhysicsScene s;
    constexpr int kUi = 5;
    for (int layer = 0; layer < kLayerCount; ++layer)
        s.physics.setLayersCollide(kUi, layer, false);
    s.ground({0, -0.5f}, {40, 1});
    SceneObject& button = s.ground({0, -400}, {2, 1}, kUi, "button");
    WorldBounds b;
    ASSERT_TRUE(s.physics.worldBounds(b));
    EXPECT_NEAR(b.min.y, -51, 0.2f);
    button.transform().setPosition(Vec2{0, -900}); // moved with the camera
    s.steps(1);
    ASSERT_TRUE(s.physics.worldBounds(b));
    EXPECT_NEAR(b.min.y, -51, 0.2f);
    s.physics.setLayersCollide(kUi, 0, true); // now it holds things up
    s.steps(1);
    ASSERT_TRUE(s.physics.worldBounds(b));
    EXPECT_NEAR(b.min.y, -900.5f - 50, 0.2f);
}

TEST(WorldBounds, ALooseBodyThrownOutIsDestroyedAnAssemblyIsReported) {
    PhysicsScene s;
    s.ground({0, -0.5f}, {40, 1});
    SceneObject& crate = s.box({0, 2}, {0.5f, 0.5f}, 1, 0, "crate");
    SceneObject& fighter = s.scene().createObject("fighter");
    fighter.addComponent<CollisionGroup>();
    SceneObject& part = s.scene().createObject("part", &fighter);
    part.transform().setPosition(Vec2{2, 2});
    part.addComponent<RigidBody>();
    part.addComponent<BoxCollider>().setSize({0.5f, 0.5f});
    s.steps(1);
    Handle<SceneObject> crateHandle(crate);
    EXPECT_FALSE(s.physics.hasLeftWorld(fighter));

    body(crate).setVelocity({-1000, 0}); // thrown over the side
    body(part).setVelocity({1000, 0});
    s.steps(40);
    EXPECT_FALSE(crateHandle); // destroyed
    EXPECT_TRUE(part.alive());
    EXPECT_TRUE(s.physics.hasLeftWorld(fighter));
    EXPECT_TRUE(s.physics.hasLeftWorld(part));
    // Back inside: no longer reported.
    body(part).setPosition({0, 3});
    s.steps(1);
    EXPECT_FALSE(s.physics.hasLeftWorld(fighter));
}
