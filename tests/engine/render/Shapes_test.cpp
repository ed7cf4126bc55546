#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RegisterRender.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
struct Bounds {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};
Bounds bounds(const std::vector<Vec2>& pts) {
    Bounds b;
    for (Vec2 p : pts) {
        b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}
float signedArea(const std::vector<Vec2>& pts) {
    float a = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        a += cross(pts[i], pts[(i + 1) % pts.size()]);
    return a / 2;
}
} // namespace

TEST(SpriteRenderer, OutlinesFollowShapeScaleRotationAndFlips) {
    Engine e;
    SceneObject& o = e.scene().createObject("s");
    o.transform().setPosition(Vec3{10, 0, 0});
    o.transform().setLocalScale({2, 1, 1});
    auto& r = o.addComponent<SpriteRenderer>();
    std::vector<Vec2> out;

    r.shape = SpriteShape::Capsule;
    r.size = {1, 3}; // vertical: round ends of radius 0.5 at the top and bottom
    r.worldOutline(out);
    Bounds b = bounds(out);
    EXPECT_NEAR(b.minX, 9, 1e-3f); // scaled x2
    EXPECT_NEAR(b.maxX, 11, 1e-3f);
    EXPECT_NEAR(b.minY, -1.5f, 1e-3f);
    EXPECT_NEAR(b.maxY, 1.5f, 1e-3f);
    EXPECT_GT(signedArea(out), 0);

    r.shape = SpriteShape::Polygon;
    r.points = {{0, 0}, {1, 0}, {0, 1}};
    r.flipX = true;
    r.worldOutline(out);
    b = bounds(out);
    EXPECT_NEAR(b.minX, 8, 1e-4f); // mirrored to the left of the object, scaled x2
    EXPECT_NEAR(b.maxX, 10, 1e-4f);
    EXPECT_GT(signedArea(out), 0); // still counter-clockwise after the mirror

    r.flipX = false;
    o.transform().setLocalScale({1, 1, 1});
    o.transform().setRotation(90);
    r.worldOutline(out);
    b = bounds(out);
    EXPECT_NEAR(b.minX, 9, 1e-4f); // (1, 0) turned a quarter left is (0, 1)
    EXPECT_NEAR(b.maxY, 1, 1e-4f);
}

TEST(ParticleSystem, BurstsWhenEnabledWithinItsConeAndFadesAway) {
    Engine e;
    SceneObject& o = e.scene().createObject("fx");
    o.setActive(false);             // set up first, burst on activation
    o.transform().setRotation(-90); // up axis points along +x
    auto& ps = o.addComponent<ParticleSystem>();
    ps.burstCount = 30;
    ps.coneAngle = 20;
    ps.startSpeed = 5;
    ps.startLifetime = 1;
    ps.randomness = 0.5f;
    ps.velocityOverLifetime = {0, -2};
    o.setActive(true);
    EXPECT_EQ(ps.particleCount(), 30);
    for (auto& p : ps.particles()) {
        float a = std::fabs(angleOf(p.velocity)); // angle from +x
        EXPECT_LE(a, 20.01f);
        EXPECT_GE(p.velocity.magnitude(), 2.5f - 1e-3f);
        EXPECT_LE(p.lifetime, 1.0f);
    }
    // Velocity over lifetime pushes every particle down by 2 units per second.
    std::vector<Vec2> before;
    for (auto& p : ps.particles())
        before.push_back(p.position);
    ps.simulate(0.1f);
    for (std::size_t i = 0; i < before.size(); ++i) {
        Vec2 moved = ps.particles()[i].position - before[i];
        EXPECT_NEAR(moved.y, ps.particles()[i].velocity.y * 0.1f - 0.2f, 1e-4f);
    }
    ps.simulate(1.0f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isAlive());

    // Switching the object off clears it; switching it on bursts again.
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(ps.particleCount(), 30);
    o.setActive(false);
    EXPECT_EQ(ps.particleCount(), 0);

    ps.playOnEnable = false;
    o.setActive(true);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.maxParticles = 10;
    ps.play();
    EXPECT_EQ(ps.particleCount(), 10); // capped
}

// A copy made switched off (a muzzle flash, a burst of dust kept for later) has its pool at
// once, sized by the copied fields: its first burst in play moves no memory.
TEST(ParticleSystem, APoolIsMadeWhenTheSystemJoinsItsObjectEvenAnInactiveOne) {
    registerRenderComponents(); // a copy is made through the component's registered type
    Engine e;
    SceneObject& original = e.scene().createObject("fx");
    original.setActive(false);
    auto& ps = original.addComponent<ParticleSystem>();
    EXPECT_GE(ps.particles().capacity(), 200u); // the default size, before any field is set
    ps.maxParticles = 500;
    ps.burstCount = 500;
    SceneObject& copy = e.scene().instantiate(original);
    auto& fx = *copy.getComponent<ParticleSystem>();
    EXPECT_GE(fx.particles().capacity(), 500u);
    const ParticleSystem::Particle* pool = fx.particles().data();
    copy.setActive(true);
    EXPECT_EQ(fx.particleCount(), 500);
    EXPECT_EQ(fx.particles().data(), pool);
}

TEST(ParticleSystem, SphereSpreadsAllRoundAndLoopingKeepsEmitting) {
    Engine e;
    SceneObject& o = e.scene().createObject("fx");
    auto& ps = o.addComponent<ParticleSystem>();
    ps.shape = ParticleShape::Sphere;
    ps.burstCount = 200;
    ps.maxParticles = 500;
    ps.play();
    int quadrant[4] = {};
    for (auto& p : ps.particles())
        quadrant[(p.velocity.x >= 0 ? 0 : 1) + (p.velocity.y >= 0 ? 0 : 2)]++;
    for (int q : quadrant)
        EXPECT_GT(q, 20);

    ps.burstCount = 0;
    ps.looping = true;
    ps.rateOverTime = 50;
    ps.startLifetime = 10;
    ps.play();
    for (int i = 0; i < 10; ++i)
        ps.simulate(0.1f);
    EXPECT_NEAR(ps.particleCount(), 50, 1);
    ps.stop();
    ps.simulate(0.5f);
    EXPECT_NEAR(ps.particleCount(), 50, 1);
}
