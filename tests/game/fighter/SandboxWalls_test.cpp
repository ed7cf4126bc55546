// The sandbox's walls are solid as high as they are drawn: a fighter flung upward (or one
// that climbs a crate stack) cannot pass over a wall it sees. The left wall's arch into the
// armoury stays open below its drawing.
#include "Sandbox.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using testing_support::Sandbox;

namespace {

// A solid collider of the scenery at the point.
bool solidAt(Sandbox& s, Vec2 p) {
    Collider* c = s.physics->pointQuery(p, 1u << 0);
    return c && !c->isTrigger();
}

TEST(SandboxWalls, CollidersReachTheTopOfEveryWallSprite) {
    Sandbox s;
    std::vector<SceneObject*> walls;
    for (SceneObject* root : s.scene().roots())
        root->forEachInHierarchy([&](SceneObject& o) {
            if (o.name().rfind("Mur", 0) == 0 && o.getComponent<SpriteRenderer>())
                walls.push_back(&o);
        });
    std::vector<std::string> names;
    for (SceneObject* w : walls)
        names.push_back(w->name());
    for (const char* expected : {"Mur Gauche", "Mur Gauche Haut", "Mur Droit", "Mur Droit Haut"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    for (SceneObject* w : walls) {
        SCOPED_TRACE(w->name());
        const auto& sprite = *w->getComponent<SpriteRenderer>();
        ASSERT_EQ(sprite.shape, SpriteShape::Box);
        const Vec3 scale = w->transform().lossyScale();
        const Vec2 half{sprite.size.x * scale.x / 2, sprite.size.y * scale.y / 2};
        const Vec2 c = w->transform().position().xy();
        // Down the middle and along both faces, just inside the drawing, to its very top.
        for (float dx : {-half.x + 0.05f, 0.0f, half.x - 0.05f})
            for (float y = c.y - half.y + 0.05f; y <= c.y + half.y; y += 0.25f) {
                const float at = std::min(y, c.y + half.y - 0.02f);
                EXPECT_TRUE(solidAt(s, {c.x + dx, at}))
                    << "open at (" << c.x + dx << ", " << at << ")";
            }
    }
}

TEST(SandboxWalls, TheArchIntoTheArmouryStaysOpen) {
    Sandbox s;
    const SceneObject& arch = s.object("Mur Gauche");
    const float x = arch.transform().position().x;
    const auto& sprite = *arch.getComponent<SpriteRenderer>();
    const float bottom = arch.transform().position().y - sprite.size.y / 2;
    EXPECT_GT(bottom, 3.5f) << "room for a standing fighter";
    for (float y = 0.1f; y < bottom - 0.05f; y += 0.25f)
        EXPECT_FALSE(solidAt(s, {x, y})) << "blocked at y " << y;
}

} // namespace
