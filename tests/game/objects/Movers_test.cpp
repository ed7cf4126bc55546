// The free movers that write their transform: the hovering bug, the orbit, the follower, the
// spinner and the object held along a fighter's aim. Paths are checked at chosen steps
// against the closed form of each rule.
#include "CombatScene.h"

#include "game/objects/BugMoove.h"
#include "game/objects/Orbite.h"
#include "game/objects/Telk.h"
#include "game/objects/permaRotation.h"
#include "game/objects/suiveur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace engine;
using namespace combat_test;

namespace {

constexpr float kDt = 0.02f;

SceneObject& placed(CombatScene& s, const char* name, Vec2 at) {
    SceneObject& o = s.scene().createObject(name);
    o.transform().setPosition(Vec3{at, 0});
    return o;
}

Vec2 at(const SceneObject& o) {
    return o.transform().position().xy();
}

} // namespace

TEST(BugMoove, HoversInPlaceUntilItsFirstPointThenClosesInGeometrically) {
    CombatScene s;
    SceneObject& o = placed(s, "Bug", {2, 3});
    auto& bug = o.addComponent<game::BugMoove>();
    bug.speed = 5;
    bug.range = 2;
    s.step(40); // under a second: no point drawn yet
    EXPECT_EQ(bug.initDep, Vec2(2, 3));
    EXPECT_EQ(bug.newDep, bug.initDep);
    EXPECT_FLOAT_EQ(at(o).x, 2);
    EXPECT_FLOAT_EQ(at(o).y, 3);

    // Each step covers speed x dt = a tenth of what is left, on each axis; all of it
    // before the first draw, a second after the start.
    bug.newDep = {4, 1};
    struct Row {
        int step;
        float left; // fraction of the start offset still to cover
    } rows[] = {{1, 0.9f}, {2, 0.81f}, {5, std::pow(0.9f, 5.0f)}};
    int done = 0;
    for (const Row& r : rows) {
        s.step(r.step - done);
        done = r.step;
        EXPECT_NEAR(at(o).x, 4 - 2 * r.left, 1e-5f) << r.step;
        EXPECT_NEAR(at(o).y, 1 + 2 * r.left, 1e-5f) << r.step;
    }
    EXPECT_EQ(bug.newDep, Vec2(4, 1));
}

TEST(BugMoove, PointsAreDrawnEverySecondWithinRangeMinusOne) {
    struct Case {
        int range;
        std::set<int> offsets;
    } cases[] = {{1, {-1, 0}}, {3, {-3, -2, -1, 0, 1, 2}}};
    for (const Case& c : cases) {
        CombatScene s;
        SceneObject& o = placed(s, "Bug", {10, -4});
        auto& bug = o.addComponent<game::BugMoove>();
        bug.range = c.range;
        s.step(1);
        std::set<int> seenX, seenY;
        for (int i = 0; i < 300; ++i) {
            bug.newDepf();
            seenX.insert(static_cast<int>(bug.newDep.x - 10));
            seenY.insert(static_cast<int>(bug.newDep.y + 4));
        }
        EXPECT_EQ(seenX, c.offsets) << c.range;
        EXPECT_EQ(seenY, c.offsets) << c.range;
    }
    // The schedule: one new point a second.
    CombatScene s;
    SceneObject& o = placed(s, "Bug", {0, 0});
    auto& bug = o.addComponent<game::BugMoove>();
    bug.range = 50;
    s.step(1);
    std::set<std::pair<float, float>> points;
    for (int i = 0; i < 5 * 50 + 5; ++i) {
        s.step(1);
        points.insert({bug.newDep.x, bug.newDep.y});
    }
    EXPECT_EQ(points.size(), 6u); // the start point and five draws
}

TEST(Orbite, HoldsItsRadiusAroundAMovingCentreStartingAbove) {
    CombatScene s;
    SceneObject& centre = placed(s, "Centre", {1, 2});
    SceneObject& o = placed(s, "Scie", {0, 0});
    auto& orbit = o.addComponent<game::Orbite>();
    orbit.CentreOrbite = centre;
    orbit.distance = 3;
    orbit.vitesseRotation = 0.05f;
    s.build();
    s.scene().engine().random().setSeed(seedRolling(-5, 5, -1)); // keeps its direction
    s.step(1);
    EXPECT_FLOAT_EQ(orbit.vitesseRotation, 0.05f);
    EXPECT_NEAR(at(o).x, 1 + 3 * std::sin(0.05f), 1e-5f);
    EXPECT_NEAR(at(o).y, 2 + 3 * std::cos(0.05f), 1e-5f);
    for (int i = 1; i <= 300; ++i) {
        if (i == 150)
            centre.transform().setPosition(Vec3{-4, 6, 0});
        s.step(1);
        const Vec2 c = at(centre);
        ASSERT_NEAR(std::sqrt(sqrDistance(at(o), c)), 3, 1e-4f) << i;
    }
    EXPECT_NEAR(orbit.time, 301 * 0.05f, 1e-3f);
}

TEST(Orbite, AndPermaRotationDrawTheirDirectionOnceAtStart) {
    // The draw is in -5..4: the four draws above 0 reverse, for the object's whole life.
    struct Case {
        int draw;
        float sign;
    } cases[] = {{-5, 1}, {0, 1}, {1, -1}, {4, -1}};
    for (const Case& c : cases) {
        CombatScene s1;
        SceneObject& centre = placed(s1, "Centre", {0, 0});
        auto& orbit = placed(s1, "Boule", {0, 0}).addComponent<game::Orbite>();
        orbit.CentreOrbite = centre;
        orbit.distance = 1;
        orbit.vitesseRotation = 0.1f;
        s1.build();
        s1.engine.random().setSeed(seedRolling(-5, 5, c.draw));
        s1.step(100);
        EXPECT_EQ(orbit.sens, c.draw);
        EXPECT_FLOAT_EQ(orbit.vitesseRotation, 0.1f * c.sign) << c.draw;
        EXPECT_NEAR(orbit.time, 10 * c.sign, 1e-4f) << c.draw;

        CombatScene s2;
        SceneObject& fan = placed(s2, "Pale", {0, 0});
        auto& spin = fan.addComponent<game::permaRotation>();
        spin.turnSpeed = 3;
        s2.build();
        s2.engine.random().setSeed(seedRolling(-5, 5, c.draw));
        s2.step(100);
        EXPECT_EQ(spin.sens, c.draw);
        EXPECT_FLOAT_EQ(spin.turnSpeed, 3 * c.sign) << c.draw;
        EXPECT_NEAR(fan.transform().rotation(), 300 * c.sign, 1e-3f) << c.draw;
    }
}

TEST(suiveur, ChasesAPointAboveItsTargetAndDriftsOnOnceItIsGone) {
    CombatScene s;
    SceneObject& target = placed(s, "Perso", {10, 0});
    SceneObject& o = placed(s, "Drone", {0, 0});
    auto& f = o.addComponent<game::suiveur>();
    f.ObjectaSuivre = target;
    f.delay = 2;
    f.speed = 2.5f; // a twentieth of the gap per step
    struct Row {
        int step;
        float left;
    } rows[] = {{1, 0.95f}, {10, std::pow(0.95f, 10.0f)}, {60, std::pow(0.95f, 60.0f)}};
    int done = 0;
    for (const Row& r : rows) {
        s.step(r.step - done);
        done = r.step;
        EXPECT_NEAR(at(o).x, 10 - 10 * r.left, 1e-3f) << r.step;
        EXPECT_NEAR(at(o).y, 2 - 2 * r.left, 1e-3f) << r.step;
    }
    const float vx = f.xpos, vy = f.ypos;
    s.scene().destroy(target);
    const Vec2 before = at(o);
    s.step(50);
    EXPECT_FLOAT_EQ(f.xpos, vx);
    EXPECT_FLOAT_EQ(f.ypos, vy);
    EXPECT_NEAR(at(o).x, before.x + 50 * vx * kDt, 1e-3f);
    EXPECT_NEAR(at(o).y, before.y + 50 * vy * kDt, 1e-3f);
}

TEST(Telk, SitsAtItsDistanceAlongTheFightersAim) {
    CombatScene s;
    Fighter f(s, "Perso", true);
    SceneObject& centre = placed(s, "Centre", {1, 1});
    SceneObject& o = placed(s, "Caillou", {0, 0});
    auto& telk = o.addComponent<game::Telk>();
    telk.playerDir = f.pd;
    telk.CentreOrbite = centre;
    telk.Distance = 3;
    struct Row {
        Vec2 aim, expected;
    } rows[] = {
        {{0.6f, 0.8f}, {2.8f, 3.4f}},
        {{-1, 0}, {-2, 1}},
        {{0, 0}, {1, 1}}, // no steering: on the centre
    };
    for (const Row& r : rows) {
        f.pd->direction = r.aim; // the controller copies it into direction2 each step
        s.step(1);
        EXPECT_NEAR(at(o).x, r.expected.x, 1e-5f);
        EXPECT_NEAR(at(o).y, r.expected.y, 1e-5f);
    }
}
