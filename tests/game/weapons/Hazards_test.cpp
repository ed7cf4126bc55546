// The turret's rhythm, direction, pool and volume; the homing body's turn, thrust law,
// swerve and straightening.
#include "WeaponScene.h"

#include "game/weapons/Markers.h"
#include "game/weapons/Target_Me.h"
#include "game/weapons/Tourelle.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace weapons_test;

namespace {

// The turret tests' scene: one Tourelle over a pool of the requested size, with everything set
// before build(). The tests run it through fixed steps, where its own timer fires, or call
// autoShoot() directly to try a single tick without waiting. Since shots are pooled bullets being
// switched on, flying() is how a test sees one: it rises when a bullet leaves the pool.
struct Turret : WeaponScene {
    SceneObject& obj = scene().createObject("Tourelle");
    game::Tourelle& t = obj.addComponent<game::Tourelle>();
    std::vector<game::bullet*> pool;
    explicit Turret(int bullets, float x = 0, float rotation = 0) {
        for (int i = 0; i < bullets; ++i)
            pool.push_back(&pooledBullet());
        obj.transform().setPosition(Vec3{x, 0, 0});
        obj.transform().setRotation(rotation);
        t.ShootPowe = 2;
        t.timeShoot = 0.4f;
        t.ShootSound = ClipLibrary::builtIn().ref("shot1");
        build();
    }
    int flying() const {
        int n = 0;
        for (auto* b : pool)
            n += b->object().activeSelf() ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(Tourelle, FiresEnemyBulletsDownItsAxisAtItsRhythm) {
    // Ten bullets outnumber the three shots expected, so an empty pool cannot hide a tick.
    Turret s(10, 0, 90); // turned a quarter: its down axis points to +x
    std::vector<int> shotSteps;
    // At 0.02 s a step, 0.4 s is 20 steps, hence 26, 46 and 66; the run stops at 70, before a
    // fourth shot would be due at 86.
    for (int step = 1; step <= 70; ++step) {
        const int before = s.flying();
        s.step();
        if (s.flying() > before)
            shotSteps.push_back(step);
    }
    // From 0.5 s after its start (the first step), every 0.4 s.
    EXPECT_EQ(shotSteps, (std::vector<int>{26, 46, 66}));
    game::bullet& b = *s.pool[0];
    EXPECT_EQ(b.object().layer(), 16);
    const Vec2 v = b.object().getComponent<RigidBody>()->velocity();
    // Speed is ShootPowe over the bullet's mass, 2 / 0.1 = 20; the down axis (0, -1) turned by 90
    // degrees is (1, 0).
    EXPECT_NEAR(v.x, 2 / 0.1f, 1e-2f) << "along its downward axis";
    EXPECT_NEAR(v.y, 0, 1e-2f);
    EXPECT_FLOAT_EQ(b.object().transform().rotation(), 90);
}

TEST(Tourelle, ABusyPoolOrAnInactiveTurretSkipsTheTick) {
    Turret s(1);
    s.step(26);
    ASSERT_EQ(s.flying(), 1);
    // Counted after the first shot, so its own sound is already included.
    const std::size_t shots = s.soundsOf("shot1");
    s.t.autoShoot();
    EXPECT_EQ(s.soundsOf("shot1"), shots) << "silently";
    // The bullet goes back to the pool first, so that only the turret's inactivity can explain the
    // missing shot.
    s.pool[0]->object().setActive(false);
    s.obj.setActive(false);
    s.t.autoShoot();
    EXPECT_EQ(s.flying(), 0);
}

TEST(Tourelle, ItsShotFallsOffWithTheSquaredDistance) {
    struct Case {
        // The expected volumes fit 1 / d2 with a ceiling of 0.4: 1 / 1 is cut to 0.4, 1 / 5 gives
        // 0.2, and 1 / 1600 is too faint to play.
        float d2, volume; // -1: silent
    } cases[] = {{1, 0.4f}, {5, 0.2f}, {1600, -1}};
    for (const Case& c : cases) {
        // Placing the turret at the root of d2 makes its squared distance to the camera d2 itself.
        Turret s(2, std::sqrt(c.d2)); // the camera is at x 0
        s.step();                     // started: the camera's source is its default
        const std::size_t shots = s.soundsOf("shot1");
        s.t.autoShoot();
        if (c.volume < 0) {
            EXPECT_EQ(s.soundsOf("shot1"), shots) << c.d2;
        } else {
            ASSERT_EQ(s.soundsOf("shot1"), shots + 1) << c.d2;
            EXPECT_NEAR(s.lastSound()->volume, c.volume, 1e-4f) << c.d2;
        }
    }
}

namespace {

// One homing body and its goal, with Search on and the target already set when the scene is built.
struct Homing : combat_test::CombatScene {
    SceneObject& goal = scene().createObject("But");
    SceneObject& obj = scene().createObject("Missile");
    RigidBody& body = obj.addComponent<RigidBody>();
    game::Target_Me& h = obj.addComponent<game::Target_Me>();
    Homing(Vec2 at, Vec2 target, float speed) {
        obj.transform().setPosition(Vec3{at, 0});
        goal.transform().setPosition(Vec3{target, 0});
        // Without gravity the thrust alone moves the body, which the exact velocity checks rely
        // on.
        body.setGravityScale(0);
        obj.addComponent<game::missile>();
        h.Search = true;
        h.Cible = goal;
        h.speed = speed;
        h.angleCorrection = 90;
        build();
    }
};

} // namespace

TEST(Target_Me, TurnsAndThrustsHarderTheFartherItsTarget) {
    struct Case {
        const char* what;
        Vec2 target;
        float correction;
        // The heading is the direction to the target plus the correction: a target above lies at
        // 90 degrees, and 90 - 10 = 80.
        float heading;
    } cases[] = {
        {"target to the right, straight course", {10, 0}, 90, 90},
        {"target above, bent back", {0, 10}, -10, 80},
        {"bent course", {10, 0}, 45, 45},
    };
    for (const Case& c : cases) {
        Homing s({0, 0}, c.target, -1);
        s.h.angleCorrection = c.correction;
        s.step();
        EXPECT_NEAR(s.body.rotation(), c.heading, 0.5f) << c.what;
        EXPECT_FLOAT_EQ(s.h.distance, 10) << c.what;
        // Thrust (0, speed + d x speed / 5) = (0, -3) in the turned frame, on a unit mass.
        const Vec2 expected = rotate({0, -3}, c.heading) * 0.02f;
        // For a heading of 90, (0, -3) turns into (3, 0), and one step of 0.02 s leaves a velocity
        // of (0.06, 0).
        EXPECT_NEAR(s.body.velocity().x, expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(s.body.velocity().y, expected.y, 1e-3f) << c.what;
    }
    // A negative speed on a straight course flies it at the target.
    Homing s({0, 0}, {10, 0}, -1);
    s.step(100);
    EXPECT_GT(s.obj.transform().position().x, 5);
}

TEST(Target_Me, WithoutSearchItIsAPlainBody) {
    Homing s({0, 0}, {10, 0}, -1);
    s.h.Search = false;
    s.step(10);
    EXPECT_EQ(s.body.velocity(), (Vec2{}));
    EXPECT_FLOAT_EQ(s.body.rotation(), 0);
}

TEST(Target_Me, ALayoutNamesItsTargetAndAReplacedTargetIsFoundAgain) {
    Homing s({0, 0}, {10, 0}, -1);
    s.h.Cible = nullptr;
    s.h.CibleNom = "Perso";
    SceneObject* player = &s.scene().createObject("Perso");
    // The player stands opposite the goal, so the sign of the velocity tells which of the two is
    // being chased.
    player->transform().setPosition(Vec3{-10, 0, 0});
    s.step();
    EXPECT_EQ(s.h.Cible.get(), player) << "found when it starts";
    EXPECT_LT(s.body.velocity().x, 0) << "flies at the player, away from the layout's goal";
    // A restarted player is a new object of the same name.
    s.scene().destroy(*player);
    // The step after the destruction leaves the reference empty; the name finds the new player on
    // the next one.
    s.step();
    EXPECT_FALSE(s.h.Cible);
    player = &s.scene().createObject("Perso");
    s.step();
    EXPECT_EQ(s.h.Cible.get(), player);
    // A target set in the layout wins over the name.
    s.h.Cible = s.goal;
    s.step();
    EXPECT_EQ(s.h.Cible.get(), &s.goal);
}

TEST(Target_Me, SwervesNearAnotherMarkedBodyButNotOnItself) {
    struct Case {
        const char* what;
        Vec2 other; // the second marked body
        bool swerves;
    } cases[] = {{"on top of it (distance 0)", {0, 0}, false},
                 {"half a unit away", {0.5f, 0}, true},
                 {"a unit away", {1, 0}, false}};
    for (const Case& c : cases) {
        Homing s({0, 0}, {10, 0}, 0);
        SceneObject& other = s.scene().createObject("Autre");
        other.transform().setPosition(Vec3{c.other, 0});
        other.addComponent<game::missile>();
        s.h.Search = false; // keeps it in place
        // 149 steps are 2.98 s, just short of the tick; the two that follow reach 3.02 s.
        s.step(149);
        EXPECT_FLOAT_EQ(s.h.angleCorrection, 90) << c.what;
        s.step(2); // the 3 s tick
        EXPECT_EQ(s.h.angleCorrection != 90, c.swerves) << c.what;
        EXPECT_GE(s.h.angleCorrection, 0) << c.what;
        EXPECT_LE(s.h.angleCorrection, 180) << c.what;
        // 10 differs from the straight value of 90, so a body with nothing near it must be
        // actively straightened to pass.
        s.h.angleCorrection = 10;
        s.step(200); // to 7 s
        EXPECT_FLOAT_EQ(s.h.angleCorrection, c.swerves ? s.h.angleCorrection : 90);
    }
}
