// The growing explosion: its scale grows each step and restarts when it is switched on again.
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "game/combat/Explosion.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Explosion, GrowsEachStepAndRestartsFromItsStartingSize) {
    Engine e;
    SceneObject& obj = e.scene().createObject("Explosion");
    obj.transform().setLocalScale({0.5f, 0.5f, 1});
    auto& ex = obj.addComponent<game::Explosion>();
    ex.Agrandissement = 0.1f;
    EXPECT_FLOAT_EQ(ex.tailleMin, 0.5f);
    for (int i = 0; i < 3; ++i)
        e.runFrame(0.02f);
    // Each step writes the current size to the scale and then adds 0.1, so three steps write 0.5,
    // 0.6 and 0.7 while taille is already 0.8. The z scale, 1 at first, follows too.
    EXPECT_NEAR(obj.transform().localScale().x, 0.7f, 1e-5f);
    EXPECT_NEAR(obj.transform().localScale().z, 0.7f, 1e-5f);
    EXPECT_NEAR(ex.taille, 0.8f, 1e-5f);
    // Switching off resets taille at once; the scale only follows on the next step.
    obj.setActive(false);
    EXPECT_FLOAT_EQ(ex.taille, 0.5f);
    obj.setActive(true);
    e.runFrame(0.02f);
    EXPECT_FLOAT_EQ(obj.transform().localScale().x, 0.5f);
}
