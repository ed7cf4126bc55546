// A fighter whose bodies the physics lost beyond mending dies as a fall out of the world
// does; one that the watchdog put back lives on.
#include "CombatScene.h"

#include "engine/device/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Watchdog.h"
#include "game/flow/WorldVar.h"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;
using namespace combat_test;
using game::WorldVar;

TEST(UnitLife, AFighterTheWatchdogGivesUpOnDiesAsAFallDoes) {
    CombatScene s;
    LogSink old = setLogSink([](std::string_view) {});
    SceneObject& ground = s.scene().createObject("Sol");
    ground.transform().setPosition(Vec2{0, -2});
    ground.addComponent<BoxCollider>().setSize({20, 1});
    Fighter enemy(s, "Ennemy", false);
    s.build();
    const int counted = WorldVar::Ennemy;
    s.step(5);
    auto& physics = *s.physics;
    auto& head = *enemy.tete->getComponent<RigidBody>();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Put back: still alive.
    forceBodyStateForTest(physics, head, {nan, nan}, 0, {});
    s.step(1);
    EXPECT_FALSE(enemy.life->death());
    EXPECT_GE(enemy.life->MaxHp, 0);

    // Lost again and again: given up, and dead through the ordinary death sequence.
    for (int i = 0; i < physics_detail::Watchdog::kMaxRestores; ++i) {
        forceBodyStateForTest(physics, head, {nan, nan}, 0, {});
        s.step(1);
    }
    ASSERT_TRUE(physics.hasBrokenDown(*enemy.root));
    s.step(1);
    EXPECT_TRUE(enemy.life->death());
    EXPECT_LT(enemy.life->MaxHp, 0);
    EXPECT_EQ(WorldVar::Ennemy, counted - 1);
    setLogSink(old);
}
