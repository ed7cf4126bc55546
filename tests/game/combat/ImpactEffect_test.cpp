// Hit bursts: the effect takes the first idle object of its particle pool, places it at the
// hit, points a cone along the blow or bursts in a sphere, and shows nothing when every
// pool object is busy; and the real hit-effect objects of the sandbox bursting along a kick.
#include "Sandbox.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PointEffector.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/ImpactEffect.h"
#include "game/combat/Markers.h"
#include "game/objects/DestroyInTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;
using game::ImpactEffect;

namespace {

// An effect object and a pool of `count` idle particle objects, the pool sized `slots`.
struct Pool {
    Engine e;
    std::vector<SceneObject*> parts;
    SceneObject& fx;
    ImpactEffect& effect;

    explicit Pool(int count, int slots = -1)
        : fx(e.scene().createObject("Effect Ally")), effect(fx.addComponent<ImpactEffect>()) {
        for (int i = 0; i < count; ++i) {
            SceneObject& p = e.scene().createObject("Impact " + std::to_string(i));
            p.addComponent<game::particle>();
            p.addComponent<ParticleSystem>();
            p.setActive(false);
            parts.push_back(&p);
        }
        fx.setActive(false);
        effect.particleStock.resize(static_cast<std::size_t>(slots < 0 ? count : slots));
    }
    // What a hitter does: aim, place, switch on.
    void hit(Vec2 direction, Vec3 at) {
        effect.direction = direction;
        effect.colorPart = {1, 0, 0, 1};
        fx.transform().setPosition(at);
        fx.setActive(true);
    }
    int activeParts() const {
        int n = 0;
        for (auto* p : parts)
            n += p->activeSelf();
        return n;
    }
};

float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    return r < 0 ? r + 360 : r;
}

} // namespace

TEST(ImpactEffect, PointsTheBurstAlongTheBlow) {
    struct Case {
        Vec2 direction;
        float rotation;
    } cases[] = {{{1, 0}, 90}, {{0, 1}, 180}, {{-1, 0}, 270}, {{0, -1}, 0}, {{3, 3}, 135}};
    for (const Case& c : cases) {
        Pool pool(3);
        pool.hit(c.direction, {4, 2, 0});
        SceneObject& used = *pool.parts[0];
        ASSERT_TRUE(used.activeSelf());
        EXPECT_EQ(pool.activeParts(), 1);
        EXPECT_EQ(used.transform().position(), (Vec3{4, 2, 0}));
        EXPECT_NEAR(wrap360(used.transform().rotation()), c.rotation, 1e-3f);
        EXPECT_EQ(pool.effect.ls.get(), used.getComponent<ParticleSystem>());
        EXPECT_EQ(pool.effect.ls->shape, ParticleShape::Cone);
        EXPECT_GT(pool.effect.ls->particleCount(), 0); // it burst when switched on
    }
}

TEST(ImpactEffect, ZeroDirectionIsASphereAndKeepsTheRotation) {
    Pool pool(2);
    pool.parts[0]->transform().setRotation(33);
    pool.hit({0, 0}, {1, 1, 0});
    EXPECT_EQ(pool.effect.ls->shape, ParticleShape::Sphere);
    EXPECT_FLOAT_EQ(pool.parts[0]->transform().rotation(), 33);
}

TEST(ImpactEffect, TakesTheNextIdleObjectAndShowsNothingWhenAllAreBusy) {
    Pool pool(3);
    for (int i = 0; i < 3; ++i) {
        pool.hit({1, 0}, {static_cast<float>(i), 0, 0});
        EXPECT_EQ(pool.activeParts(), i + 1);
        EXPECT_EQ(pool.effect.ls.get(),
                  pool.parts[static_cast<std::size_t>(i)]->getComponent<ParticleSystem>());
        pool.fx.setActive(false);
    }
    // Every pool object busy: no burst, nothing moved, nothing fails.
    ParticleSystem* last = pool.effect.ls.get();
    pool.hit({0, 1}, {9, 9, 0});
    EXPECT_EQ(pool.activeParts(), 3);
    EXPECT_EQ(pool.effect.ls.get(), last);
    for (auto* p : pool.parts)
        EXPECT_NE(p->transform().position().x, 9);
    // A freed object is used again.
    pool.fx.setActive(false);
    pool.parts[1]->setActive(false);
    pool.hit({0, 1}, {9, 9, 0});
    EXPECT_TRUE(pool.parts[1]->activeSelf());
    EXPECT_EQ(pool.parts[1]->transform().position().x, 9);
}

TEST(ImpactEffect, FillsThePoolOnceWithMarkedObjectsActiveOrNot) {
    struct Case {
        int objects, slots, filled;
    } cases[] = {{3, 3, 3}, {4, 2, 2}, {2, 4, 2}, {3, 0, 3}, {0, 2, 0}};
    for (const Case& c : cases) {
        Pool pool(c.objects, c.slots);
        if (c.objects > 1)
            pool.parts[1]->setActive(true); // an active one is pooled too, just busy
        pool.hit({1, 0}, {});
        int filled = 0;
        for (auto& slot : pool.effect.particleStock)
            filled += slot ? 1 : 0;
        EXPECT_EQ(filled, c.filled) << c.objects << " in " << c.slots;
        for (int i = 0; i < filled; ++i)
            EXPECT_EQ(pool.effect.particleStock[static_cast<std::size_t>(i)].get(),
                      pool.parts[static_cast<std::size_t>(i)]);
    }
}

// The sandbox's own hit-effect objects, as a kick hit uses them.
TEST(ImpactEffect, SandboxEffectsBurstAlongTheBlowAndSwitchThemselvesOff) {
    testing_support::Sandbox sb;
    sb.run(5);
    for (const char* name : {"Effect Ally", "Effect Ennemy"}) {
        SceneObject& fx = sb.object(name);
        ASSERT_FALSE(fx.activeSelf());
        ASSERT_NE(fx.getComponent<PointEffector>(), nullptr);
        auto& effect = *fx.getComponent<ImpactEffect>();
        const Vec2 blow = Vec2{0.6f, -0.8f};
        fx.getComponent<PointEffector>()->forceMagnitude = 0;
        fx.transform().setPosition({12, 1.5f, 0});
        effect.direction = blow * 8; // a kick's DirFrappe
        fx.setActive(true);
        ASSERT_TRUE(effect.ls);
        sb.run(3);
        // The sparks fly with the blow.
        Vec2 mean;
        for (const auto& p : effect.ls->particles())
            mean += p.velocity;
        ASSERT_GT(effect.ls->particleCount(), 5);
        EXPECT_GT(mean.normalized().x * blow.x + mean.normalized().y * blow.y, 0.8f) << name;
        sb.run(60);
        EXPECT_FALSE(fx.activeSelf()) << name;
        EXPECT_FALSE(effect.ls->object().activeInHierarchy()) << name;
    }
}
