// Point query, point effector, the debug-drawing report, the settings file and the
// component registry.
#include "PhysicsTestScene.h"
#include "RagdollFixture.h"

#include "engine/core/ComponentType.h"
#include "engine/physics/DebugDraw.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PointEffector.h"
#include "engine/physics/RegisterPhysics.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using namespace physics_test;

// No frame is run in this test, so each change of layer, position or enabled state has to reach
// the query without a step.
TEST(Queries, PointQueryFindsTheLowestZAmongOverlaps) {
    PhysicsScene s;
    auto make = [&](const char* name, Vec2 pos, float z, bool trigger) -> Collider& {
        SceneObject& o = s.scene().createObject(name);
        o.transform().setPosition(Vec3{pos, z});
        auto& c = o.addComponent<BoxCollider>();
        c.setSize({2, 2});
        c.setTrigger(trigger);
        return c;
    };
    Collider& back = make("back", {0, 0}, 3, false);
    Collider& button = make("button", {0.5f, 0}, -1, true);
    Collider& middle = make("middle", {-0.5f, 0}, 2, false);
    // In x the boxes cover -1..1 (back), -0.5..1.5 (button) and -1.5..0.5 (middle). 0.2 lies in
    // all three and z -1 wins, trigger or not; -0.6 misses the button, so middle at z 2 beats back
    // at z 3.
    EXPECT_EQ(s.physics.pointQuery({0.2f, 0}), &button);
    EXPECT_EQ(s.physics.pointQuery({-0.6f, 0}), &middle);
    // The boxes reach up to y 1, so 0.99 is just inside the top edge.
    EXPECT_EQ(s.physics.pointQuery({-0.6f, 0.99f}), &middle);
    EXPECT_EQ(s.physics.pointQuery({5, 5}), nullptr);
    // A disabled collider, or one on a layer outside the mask, is not found.
    button.setEnabled(false);
    EXPECT_EQ(s.physics.pointQuery({0.2f, 0}), &middle);
    middle.object().setLayer(4);
    // The mask has one bit per layer. Clearing bit 4 hides middle, and with the button disabled
    // only back is left.
    EXPECT_EQ(s.physics.pointQuery({0.2f, 0}, ~(1u << 4)), &back);
    // A moved object is found at its new place at once.
    back.object().transform().setPosition(Vec3{10, 0, 3});
    EXPECT_EQ(s.physics.pointQuery({10, 0}), &back);
}

// The trigger reaches 3 units from the origin: near at x 1 is inside, while far, whose closest
// edge is at y 4.75, is never pushed. Gravity is off so that the effector alone changes
// velocities.
TEST(Queries, PointEffectorPushesBodiesInItsTriggerEveryStepWhileActive) {
    PhysicsScene s;
    s.physics.setGravity({0, 0});
    SceneObject& blast = s.scene().createObject("blast");
    auto& area = blast.addComponent<CircleCollider>();
    area.setRadius(3);
    area.setTrigger(true);
    auto& effector = blast.addComponent<PointEffector>();
    effector.forceMagnitude = 100;
    SceneObject& near = s.ball({1, 0}, 0.25f, 1, "near");
    SceneObject& far = s.ball({0, 5}, 0.25f, 1, "far");
    s.steps(1);
    // Force 100 on mass 1 for one 0.02 s step gives 2 units/s, along +x because the ball sits to
    // the right of the centre.
    EXPECT_NEAR(body(near).velocity().x, 100 * 0.02f, 1e-3f); // away from the centre
    EXPECT_NEAR(body(near).velocity().y, 0, 1e-4f);
    EXPECT_EQ(body(far).velocity().magnitude(), 0);
    s.steps(1);
    // The second step adds the same 2 units/s, making 4, although the ball has moved outward a
    // little: the push does not fade with distance here.
    EXPECT_NEAR(body(near).velocity().x, 2 * 100 * 0.02f, 1e-3f);
    blast.setActive(false);
    Vec2 v = body(near).velocity();
    s.steps(1);
    EXPECT_NEAR(body(near).velocity().x, v.x, 1e-5f);
    // Negative magnitude pulls.
    blast.setActive(true);
    effector.forceMagnitude = -50;
    // Clearing the 4 units/s left from the pushes lets the sign of the next velocity show the
    // direction of the pull alone.
    body(near).setVelocity({});
    s.steps(1);
    EXPECT_LT(body(near).velocity().x, 0);
}

namespace {
// Tallies what the debug drawing reports, keeping the corners of the first polygon and the widest
// gap between the two anchors of a joint.
struct Recorder : DebugDrawSink {
    int polygons = 0, circles = 0, segments = 0, joints = 0, contacts = 0;
    Vec2 firstPolygon[8]{};
    int firstCount = 0;
    float jointGap = 0;
    void polygon(const Vec2* p, int n, const DebugShapeInfo& info) override {
        // The increment sits in the condition so that every polygon is counted but only the first
        // can be copied. The copy needs n to be at most 8, the size of firstPolygon.
        if (!polygons++ && info.collider) {
            firstCount = n;
            std::copy(p, p + n, firstPolygon);
        }
    }
    void circle(Vec2, float, Vec2, const DebugShapeInfo&) override { ++circles; }
    void segment(Vec2, Vec2, const DebugShapeInfo&) override { ++segments; }
    void joint(Vec2 a, Vec2 b, DebugJointKind) override {
        ++joints;
        jointGap = std::max(jointGap, (a - b).magnitude());
    }
    void contactPoint(Vec2, Vec2) override { ++contacts; }
};
} // namespace

TEST(Queries, DebugDrawReportsOutlinesAnchorsAndContacts) {
    PhysicsScene s;
    SceneObject& g = s.ground({0, -0.5f}, {4, 1});
    (void)g;
    // The ragdoll starts 0.01 above the ground's top. Five steps are 0.1 s, in which a free fall
    // covers about 0.05, enough for the feet to touch and report contacts.
    ragdoll::build(s.scene(), {0, 0.01f});
    s.steps(5);
    Recorder r;
    s.physics.debugDraw(r);
    // Boxes are outlines of 4 corners in world space; capsules are a box and two circles.
    EXPECT_EQ(r.firstCount, 4);
    // One ground box, 5 plain boxes of the ragdoll and the middle boxes of its 8 capsules. The
    // circles below are one round part plus two ends for each capsule.
    EXPECT_EQ(r.polygons, 1 + 5 + 8);
    EXPECT_EQ(r.circles, 1 + 16);
    EXPECT_EQ(r.joints, 13);
    EXPECT_LT(r.jointGap, 0.05f);
    EXPECT_GE(r.contacts, 2); // the feet on the ground
}

TEST(Settings, GameFileLoadsWithItsLayers) {
    const char* dir = std::getenv("RB_SOURCE_DIR");
    // Without RB_SOURCE_DIR the path is relative to the working directory, so the test must then
    // be run from the directory that holds content.
    auto r = loadPhysicsSettings(std::string(dir ? dir : ".") + "/content/physics.json");
    // This has to be an ASSERT, since settings is dereferenced next; errors[0] is evaluated only
    // when the check fails.
    ASSERT_TRUE(r.ok()) << r.errors[0].message();
    const PhysicsSettings& st = *r.settings;
    EXPECT_EQ(st.layerIndex("ground"), 0);
    EXPECT_EQ(st.layerIndex("playerBody"), 9);
    EXPECT_EQ(st.layerIndex("neutral"), 17);
    EXPECT_TRUE(st.matrix.collides(9, 0));
    EXPECT_FALSE(st.matrix.collides(5, 5));
    for (int a = 0; a < kLayerCount; ++a)
        for (int b = 0; b < kLayerCount; ++b)
            ASSERT_EQ(st.matrix.collides(a, b), st.matrix.collides(b, a));
}

TEST(Settings, BrokenFilesAreRefusedWithFilePointerAndReason) {
    struct Case {
        const char* text;
        const char* pointer;
        const char* reason;
    };
    // The pointer is a JSON Pointer: empty means the whole document, a slash inside a key is
    // written ~1, and /collisions/a/1 is the second element of a's list. The reason only has to
    // occur somewhere in the reported text.
    const Case cases[] = {
        {"{", "", "not valid JSON"},
        {"[]", "", "JSON object"},
        {R"({"collisions": {}})", "", "missing \"layers\""},
        {R"({"layers": {"a": 0}})", "", "missing \"collisions\""},
        {R"({"layers": {"a": 32}, "collisions": {}})", "/layers/a", "outside 0..31"},
        {R"({"layers": {"a": 1.5}, "collisions": {}})", "/layers/a", "integer"},
        {R"({"layers": {"a": 1, "b": 1}, "collisions": {}})", "/layers/b", "already named"},
        {R"({"layers": {"a": 1}, "collisions": {"x/y": []}})", "/collisions/x~1y", "unknown layer"},
        {R"({"layers": {"a": 1}, "collisions": {"a": ["a", "b"]}})", "/collisions/a/1",
         "unknown layer \"b\""},
        {R"({"layers": {"a": 1}, "collisions": {"a": "a"}})", "/collisions/a", "list"},
        {R"({"layers": {"a": 1}, "collisions": {}, "gravity": [0]})", "/gravity", "two numbers"},
        {R"({"layers": {"a": 1}, "collisions": {}, "velocityIterations": 0})",
         "/velocityIterations", "outside 1..100"},
        {R"({"layers": {"a": 1}, "collisions": {}, "gravty": [0, 1]})", "/gravty",
         "unknown setting"},
    };
    for (const Case& c : cases) {
        auto r = parsePhysicsSettings(c.text, "physics.json");
        EXPECT_FALSE(r.ok()) << c.text;
        // Stops the test before front() is called on an empty list.
        ASSERT_FALSE(r.errors.empty()) << c.text;
        const auto& e = r.errors.front();
        EXPECT_EQ(e.file, "physics.json");
        EXPECT_EQ(e.pointer, c.pointer) << c.text;
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << c.text << ": " << e.reason;
    }
    // Every problem of a file is reported in one pass.
    auto r = parsePhysicsSettings(R"({"layers": {"a": 40, "b": -1}, "collisions": {"c": []}})",
                                  "p.json");
    // Layers a (40) and b (-1) are out of range and c is not a known layer: three errors, with a's
    // first.
    EXPECT_EQ(r.errors.size(), 3u);
    EXPECT_NE(r.errors[0].message().find("p.json: /layers/a: "), std::string::npos);
    auto missing = loadPhysicsSettings("/nonexistent/physics.json");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_NE(missing.errors[0].reason.find("cannot be read"), std::string::npos);
}

TEST(Registry, PhysicsComponentsAreRegisteredAndInstantiationCopiesThem) {
    registerPhysicsComponents();
    auto& reg = ComponentRegistry::global();
    for (const char* name : {"RigidBody", "BoxCollider", "CircleCollider", "CapsuleCollider",
                             "PolygonCollider", "EdgeCollider", "HingeJoint", "DistanceJoint",
                             "FixedJoint", "PointEffector", "CollisionGroup"})
        EXPECT_NE(reg.find(std::string_view(name)), nullptr) << name;
    const ComponentType* hinge = reg.find(std::string_view("HingeJoint"));
    ASSERT_NE(hinge, nullptr);
    for (const char* f : {"connectedBody", "anchor", "useLimits", "lowerAngle", "upperAngle",
                          "useMotor", "motorSpeed"})
        EXPECT_NE(hinge->field(f), nullptr) << f;

    PhysicsScene s;
    s.ground({0, -0.5f}, {60, 1});
    Scene templates(s.engine);
    templates.setDormant(true);
    ragdoll::Built t = ragdoll::build(templates, {0, 0});
    // Both edits are made on the template before copying, so finding them in a copy proves that
    // the values were carried over and not reset to defaults. Body 3 is the part looked up as
    // "Tete" below.
    t.bodies[3]->setMass(7);
    t.hinges[5]->setLimits({-11, 12}); // "main 2" on "arm L"
    SceneObject& a = s.scene().instantiate(*t.root, Vec3{-3, 0.01f, 0}, 0);
    SceneObject& b = s.scene().instantiate(*t.root, Vec3{3, 0.01f, 0}, 0);
    auto* head = a.child("Tete")->getComponent<RigidBody>();
    EXPECT_NEAR(head->mass(), 7, 1e-6f);
    EXPECT_TRUE(head->simulated());
    auto* hand = a.child("main 2")->getComponent<HingeJoint>();
    // The reference must lead to the copy's own arm; still pointing at the template's arm would
    // tie the hand to a body in the other scene.
    EXPECT_EQ(hand->connectedBody(), a.child("arm L")->getComponent<RigidBody>());
    EXPECT_EQ(hand->limits().min, -11);
    EXPECT_TRUE(hand->useLimits());
    EXPECT_TRUE(hand->inWorld());
    // 30 steps are 0.6 s. Limbs pushing each other apart would show up as high speed, and a copy
    // falling freely for that long would reach about 6 units/s, also over the bound of 5.
    s.steps(30);
    // Each copy stands on its own: it did not explode against itself.
    for (SceneObject* root : {&a, &b})
        for (SceneObject* part : root->children())
            EXPECT_LT(part->getComponent<RigidBody>()->velocity().magnitude(), 5)
                << root->name() << " " << part->name();
}
