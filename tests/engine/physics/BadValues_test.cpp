// Values Box2D would assert on or turn into NaN, handed to the physics layer at run time: the
// layer keeps them in range, every pose stays finite and nothing aborts.
#include "PhysicsTestScene.h"
#include "RagdollFixture.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PointEffector.h"
#include "engine/physics/PolygonCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace engine;
using namespace physics_test;

namespace {

// Feeds NaN, infinite, huge, zero and negative values to a running physics scene and checks that
// it survives them. Each table row pairs a name with a function that spoils one part of a freshly
// built scene. The parameterized test applies that function, steps the world and checks every
// surviving body after each step, then applies the stricter crate or fighter check if the row asks
// for it. A separate test pins down exact results: which values are refused, which are clamped and
// to what.
constexpr float kHuge = 3e38f;
// NaN and infinity fail an isfinite check, but 3e38 passes it and overflows only later, once it is
// doubled or squared. A guard therefore needs a range as well as a finiteness test.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Ground, a crate resting on it, a ragdoll standing beside it (a fighter's bodies and
// hinges), a pendulum on a hinge with a motor, and boxes tied by a distance and a fixed joint
// inside a point effector's field.
struct BadValueScene : PhysicsScene {
    SceneObject* crate = nullptr;
    ragdoll::Built fighter;
    HingeJoint* hinge = nullptr;
    DistanceJoint* rope = nullptr;
    FixedJoint* weld = nullptr;
    PointEffector* field = nullptr;

    // Everything is built with ordinary values first, so a row's bad value is the only thing wrong
    // in the scene.
    BadValueScene() {
        physics.setGravity({0, -8});
        // The top face lies at -0.5 + 1/2 = 0, so the one-unit crate centred at 0.5 starts exactly
        // in contact with it.
        ground({0, -0.5f}, {60, 1});
        crate = &box({0, 0.5f}, {1, 1}, 1, 0, "crate");
        fighter = ragdoll::build(scene(), {-4, 0});
        SceneObject& bob = box({5, 3}, {0.3f, 0.3f}, 1, 0, "bob");
        hinge = &bob.addComponent<HingeJoint>();
        hinge->setAnchor({0, 1});
        // Limits and motor are both switched on here, so that rows changing them act on settings
        // in use.
        hinge->setUseLimits(true);
        hinge->setLimits({-45, 45});
        hinge->setUseMotor(true);
        hinge->setMotor({90, 50});
        SceneObject& a = box({9, 2}, {0.4f, 0.4f}, 1, 0, "a");
        SceneObject& b = box({10, 2}, {0.4f, 0.4f}, 1, 0, "b");
        rope = &b.addComponent<DistanceJoint>();
        rope->setConnectedBody(&body(a));
        weld = &a.addComponent<FixedJoint>();
        SceneObject& area = scene().createObject("field");
        // Halfway between the two boxes at x = 9 and x = 10: each is 0.5 from the centre, well
        // inside the radius of 3.
        area.transform().setPosition(Vec2{9.5f, 2});
        auto& trigger = area.addComponent<CircleCollider>();
        trigger.setRadius(3);
        trigger.setTrigger(true);
        field = &area.addComponent<PointEffector>();
        field->forceMagnitude = 5;
        // One step before any row runs, so bad values reach bodies and joints that have already
        // been simulated, not ones still being set up.
        steps(1);
    }

    RigidBody& crateBody() { return body(*crate); }
    // These indices rely on the order in which ragdoll::build fills the bodies; if that order
    // changes, the fighter rows hit other parts.
    RigidBody& torso() { return *fighter.bodies[0]; }
    RigidBody& arm() { return *fighter.bodies[4]; }
};

struct BadValue {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    std::function<void(BadValueScene&)> apply;
    bool crateStaysOnGround = false; // the crate is not pushed: it must still rest on the ground
    bool fighterStaysCalm = false;   // the fighter's own values: it may fall, not spin round
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadValue. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const BadValue& v, std::ostream* os) {
    *os << v.name;
}

class BadValues : public ::testing::TestWithParam<BadValue> {};

TEST_P(BadValues, EveryPoseStaysFiniteAndNothingAborts) {
    BadValueScene s;
    GetParam().apply(s);
    // crateBody() goes through a raw pointer, so this handle is what tells, after the steps,
    // whether the crate still exists.
    const Handle<SceneObject> crate(*s.crate);
    std::vector<RigidBody*> found;
    for (SceneObject* root : s.scene().roots())
        root->getComponentsInChildren(found, true);
    // Handles: a body thrown out of the world bounds is destroyed with its object.
    std::vector<Handle<RigidBody>> bodies(found.begin(), found.end());
    // At 0.02 seconds a step this is two seconds of simulation, enough for a bad value to spread
    // through contacts and joints.
    for (int i = 0; i < 100; ++i) {
        s.steps(1);
        for (const Handle<RigidBody>& h : bodies) {
            RigidBody* rb = h.get();
            if (!rb)
                continue;
            const Vec2 p = rb->position(), v = rb->velocity();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y))
                << rb->object().name() << " at step " << i;
            ASSERT_TRUE(std::isfinite(rb->rotation())) << rb->object().name();
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << rb->object().name();
            ASSERT_TRUE(std::isfinite(rb->angularVelocity())) << rb->object().name();
        }
    }
    if (GetParam().crateStaysOnGround) {
        ASSERT_TRUE(crate);
        // The limit allows for a crate shrunk to almost nothing: its centre rests near 0 instead
        // of 0.5. One that fell through would be far below -0.1.
        EXPECT_GT(s.crateBody().position().y, -0.1f);
    }
    if (GetParam().fighterStaysCalm) {
        // Body angles run on past 360 without wrapping, so a part that has spun round a full turn
        // forward shows it here.
        for (RigidBody* part : s.fighter.bodies)
            EXPECT_LT(std::fabs(part->rotation()), 360) << part->object().name();
    }
}

// Brings the bad value in through the transform, from which the collider takes its scale, so no
// collider setter sees it.
void scaleCrate(BadValueScene& s, Vec3 scale) {
    s.crate->transform().setLocalScale(scale);
}

// The trailing flags are positional: crate first, then fighter, which is why fighter rows spell
// out false, true. A row without flags gets only the finiteness checks, as its value may rightly
// throw bodies about.
const BadValue kBadValues[] = {
    // Masses: the reports were a fighter's torso turning to NaN at 3e38 and a fighter
    // spinning wildly with a negative mass.
    {"mass_3e38_on_a_fighter", [](auto& s) { s.torso().setMass(kHuge); }, false, true},
    {"mass_infinite", [](auto& s) { s.torso().setMass(kInf); }, false, true},
    {"mass_NaN", [](auto& s) { s.torso().setMass(kNaN); }, false, true},
    {"mass_negative_on_a_fighter", [](auto& s) { s.arm().setMass(-5); }, false, true},
    {"mass_zero", [](auto& s) { s.crateBody().setMass(0); }, true},
    // Colliders: a zero-size crate fell through the ground.
    {"box_zero_size",
     [](auto& s) {
         // The lambda's parameter is auto, so s is a dependent type and the member template call
         // needs the template keyword.
         s.crate->template getComponent<BoxCollider>()->setSize({0, 0});
     },
     true},
    {"box_NaN_size",
     [](auto& s) {
         s.crate->template getComponent<BoxCollider>()->setSize({kNaN, 1});
     },
     true},
    {"box_huge_size",
     [](auto& s) {
         s.crate->template getComponent<BoxCollider>()->setSize({kHuge, kHuge});
     }},
    {"box_NaN_offset",
     [](auto& s) {
         s.crate->template getComponent<BoxCollider>()->setOffset({kNaN, kHuge});
     }},
    {"circle_zero_and_NaN_radius",
     [](auto& s) {
         s.crate->template addComponent<CircleCollider>().setRadius(0);
         s.crate->template addComponent<CircleCollider>().setRadius(kNaN);
     }},
    {"capsule_zero_size",
     [](auto& s) {
         s.crate->template addComponent<CapsuleCollider>().setSize({0, 0});
     }},
    {"polygon_huge_points",
     [](auto& s) {
         // Each coordinate is finite, but the width is 3e38 - (-3e38) = 6e38, beyond the largest
         // float of about 3.4e38, so subtracting the corners gives infinity.
         s.crate->template addComponent<PolygonCollider>().setPoints(
             {{-kHuge, 0}, {kHuge, 0}, {0, kHuge}});
     }},
    {"scale_zero",
     [](auto& s) {
         scaleCrate(s, {0, 0, 1});
     },
     true},
    {"scale_NaN",
     [](auto& s) {
         scaleCrate(s, {kNaN, 1, 1});
     },
     true},
    {"scale_huge",
     [](auto& s) {
         scaleCrate(s, {kHuge, kHuge, 1});
     }},
    {"friction_bounciness_density_NaN",
     [](auto& s) {
         auto* c = s.crate->template getComponent<BoxCollider>();
         c->setFriction(kNaN);
         c->setBounciness(kNaN);
         c->setDensity(kNaN);
     },
     true},
    {"bounciness_and_density_huge",
     [](auto& s) {
         auto* c = s.crate->template getComponent<BoxCollider>();
         c->setBounciness(kHuge);
         c->setDensity(kHuge);
     }},
    // The world.
    {"gravity_minus_3e38",
     [](auto& s) {
         s.physics.setGravity({0, -kHuge});
     }},
    {"gravity_NaN",
     [](auto& s) {
         s.physics.setGravity({kNaN, kNaN});
     },
     true},
    {"gravity_infinite",
     [](auto& s) {
         s.physics.setGravity({kInf, -kInf});
     }},
    // Velocities, forces, impulses.
    {"velocity_huge",
     [](auto& s) {
         s.crateBody().setVelocity({kHuge, kHuge});
         s.torso().setAngularVelocity(kHuge);
     }},
    {"velocity_NaN",
     [](auto& s) {
         s.crateBody().setVelocity({kNaN, 0});
         s.crateBody().setAngularVelocity(kNaN);
     },
     true},
    {"force_and_torque_huge",
     [](auto& s) {
         s.torso().addForce({kHuge, -kHuge});
         // The torque is lever arm times force, 3e38 * 3e38, which overflows even though both
         // arguments are finite.
         s.crateBody().addForceAtPosition({0, kHuge}, {kHuge, 0});
         s.crateBody().addTorque(kHuge);
     }},
    {"force_NaN",
     [](auto& s) {
         s.crateBody().addForce({kNaN, 0});
         // The force is ordinary and only the point is NaN, so checking the force alone would let
         // a NaN torque through.
         s.crateBody().addForceAtPosition({1, 0}, {kNaN, 0});
         s.crateBody().addTorque(kNaN);
     },
     true},
    {"impulse_huge",
     [](auto& s) {
         s.torso().addImpulse({kHuge, kHuge});
         s.crateBody().addImpulseAtPosition({kHuge, 0}, {0, 1});
         s.arm().addAngularImpulse(-kHuge);
     }},
    {"impulse_NaN",
     [](auto& s) {
         s.crateBody().addImpulse({kNaN, kNaN});
         s.crateBody().addImpulseAtPosition({1, 0}, {kNaN, kNaN});
         s.crateBody().addAngularImpulse(kNaN);
     },
     true},
    // Poses.
    {"position_huge",
     [](auto& s) {
         s.crateBody().setPosition({kHuge, -kHuge});
     }},
    {"position_NaN",
     [](auto& s) {
         s.crateBody().setPosition({kNaN, kNaN});
     },
     true},
    {"transform_written_NaN",
     [](auto& s) {
         // Takes the transform's route to the body instead of the body's own setter. The finite y
         // of 1 is harmless: whether the write is refused or partly taken, the crate ends on the
         // ground.
         s.crate->transform().setPosition(Vec2{kNaN, 1});
     },
     true},
    {"rotation_huge_and_NaN",
     [](auto& s) {
         s.crateBody().setRotation(kHuge);
         s.torso().object().transform().setRotation(kNaN);
     }},
    {"moves_huge_and_NaN",
     [](auto& s) {
         // A move is carried out by the next step as a velocity, and covering 3e38 in 0.02 seconds
         // would take 1.5e40, more than a float holds.
         s.crateBody().movePosition({kHuge, kHuge});
         s.torso().movePosition({kNaN, 0});
         s.arm().moveRotation(kHuge);
         s.torso().moveRotation(kNaN);
     }},
    // Body settings.
    {"drags_NaN_negative_huge",
     [](auto& s) {
         s.crateBody().setLinearDrag(kNaN);
         // Negative drag would feed the spin instead of damping it.
         s.crateBody().setAngularDrag(-1);
         s.torso().setLinearDrag(kHuge);
         s.arm().setAngularDrag(kHuge);
     }},
    {"gravity_scale_huge_and_NaN",
     [](auto& s) {
         // Finite by itself, but multiplied by the scene's gravity of 8 it gives 2.4e39, which
         // overflows.
         s.torso().setGravityScale(kHuge);
         s.crateBody().setGravityScale(kNaN);
     }},
    // Joints.
    {"hinge_limits_NaN",
     [](auto& s) {
         s.hinge->setLimits({kNaN, kNaN});
         // Only the lower limit is NaN. Comparisons with NaN are false, so putting the pair in
         // order by comparing them would not catch it.
         s.fighter.hinges[0]->setLimits({kNaN, 10});
     }},
    {"hinge_limits_huge",
     [](auto& s) {
         s.hinge->setLimits({-kHuge, kHuge});
     }},
    {"hinge_motor_huge_and_NaN",
     [](auto& s) {
         s.hinge->setMotor({kHuge, kHuge});
         // The fighter's hinge gets its motor switched on first, so that the NaN motor values are
         // in use.
         s.fighter.hinges[1]->setUseMotor(true);
         s.fighter.hinges[1]->setMotor({kNaN, kNaN});
     }},
    {"hinge_anchor_NaN_and_huge",
     [](auto& s) {
         s.hinge->setAnchor({kNaN, 0});
         s.fighter.hinges[2]->setAnchor({kHuge, kHuge});
     }},
    {"distance_NaN_and_spring_huge",
     [](auto& s) {
         s.rope->setDistance(kNaN);
         s.rope->setSpring(kHuge, kNaN);
         s.rope->setConnectedAnchor({kNaN, kHuge});
     }},
    {"distance_huge", [](auto& s) { s.rope->setDistance(kHuge); }},
    {"fixed_spring_NaN_and_huge",
     [](auto& s) {
         // The swapped pair gives each argument both a NaN and a huge value, with no step in
         // between.
         s.weld->setSpring(kNaN, kHuge);
         s.weld->setSpring(kHuge, kNaN);
     }},
    {"effector_huge_and_NaN",
     [](auto& s) {
         // These are plain fields with no setter to refuse a value, so the guard has to act when
         // the force is worked out. Even at a scale of 1, 3e38 / (0.5 * 0.5) = 1.2e39 overflows.
         s.field->forceMagnitude = kHuge;
         s.field->forceMode = EffectorForceMode::InverseSquared;
         s.field->distanceScale = kNaN;
     }},
    {"effector_NaN", [](auto& s) { s.field->forceMagnitude = kNaN; }},
};

// The prefix gives names such as Table/BadValues.EveryPoseStaysFiniteAndNothingAborts/mass_zero,
// which keeps this suite apart from the plain BadValues test below.
INSTANTIATE_TEST_SUITE_P(Table, BadValues, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadValues, RefusedValuesKeepWhatWasThereAndHugeOnesAreClamped) {
    BadValueScene s;
    RigidBody& rb = s.crateBody();
    // The refused masses come before the huge one, so the value they must leave in place is the 1
    // the crate was built with.
    rb.setMass(-5);
    EXPECT_EQ(rb.mass(), 1);
    rb.setMass(kNaN);
    EXPECT_EQ(rb.mass(), 1);
    rb.setMass(kHuge);
    EXPECT_EQ(rb.mass(), 1e6f);
    // The components are treated separately: x stays at the scene's 0 while y is clamped from
    // -3e38 to -1e4.
    s.physics.setGravity({kNaN, -kHuge});
    EXPECT_EQ(s.physics.gravity().x, 0);
    EXPECT_EQ(s.physics.gravity().y, -1e4f);
    s.hinge->setLimits({kNaN, 30});
    // A NaN limit becomes 0 here and does not keep the earlier -45, while the valid 30 beside it
    // is accepted.
    EXPECT_EQ(s.hinge->limits().min, 0);
    EXPECT_EQ(s.hinge->limits().max, 30);
    // A zero-size crate is the smallest box there is, and it still stands on the ground.
    s.crate->getComponent<BoxCollider>()->setSize({0, 0});
    // Checks only that a shape exists, without stepping; the box_zero_size row covers the crate's
    // height over time.
    EXPECT_TRUE(s.crate->getComponent<BoxCollider>()->inWorld());
}

} // namespace
