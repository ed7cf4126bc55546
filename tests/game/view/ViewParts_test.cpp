// The aim reticle's easing toward the held firearm's aim, the parallax layer's drift and
// wrap, and the pulse's swing.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/fighter/PlayerDirection.h"
#include "game/view/Parralax.h"
#include "game/view/Viseur.h"
#include "game/view/makeview.h"
#include "game/weapons/arme.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Steps small scenes by hand and compares positions, scales and component fields with values
// worked out from the numbers each test sets. View, Layer and Pulse each own an engine and open a
// scene batch before creating their objects; ending the batch creates the components with their
// fields already filled in. Layer and Pulse end it in their constructors, while View waits for its
// first frame. Frames last 0.02 s, which the expected distances depend on.
struct View {
    Engine engine{3};
    // Members are initialised in the order they are declared, so the batch must stay above the
    // objects it has to cover. The flag only gives the call a place in that order.
    bool batch = (engine.scene().beginBatch(), true);
    SceneObject& camera = engine.scene().createObject("Main Camera");
    SceneObject& player = engine.scene().createObject("Perso");
    SceneObject& gun = engine.scene().createObject("Pistolet");
    SceneObject& reticle = engine.scene().createObject("Viseur");
    game::PlayerDirection& pd = player.addComponent<game::PlayerDirection>();
    game::arme& weapon = gun.addComponent<game::arme>();
    game::Viseur& viseur = reticle.addComponent<game::Viseur>();

    View() {
        pd.AI = true;
        pd.RangeWeapon = weapon;
        viseur.dir = pd;
        viseur.CentreOrbite = player;
        viseur.Distance = 4;
        player.transform().setPosition(Vec3{1, 2, 0});
        reticle.transform().setPosition(Vec3{1, 2, -1});
    }
    void build() {
        // Every frame() comes through here, so the batch is ended on the first call only.
        if (engine.scene().inBatch())
            engine.scene().endBatch();
    }
    void frame() {
        build();
        engine.runFrame(0.02f);
    }
};

} // namespace

TEST(Viseur, CoversThirtySixPercentOfTheWayEachFrame) {
    View v;
    v.frame();
    // The reticle starts on the player at x 1 and its target is x 5. It covers 0.36 x 4 = 1.44 in
    // the first frame, reaching 2.44, then 0.36 x 2.56 = 0.92 in the second.
    v.weapon.direction = {1, 0};
    Vec3 at = v.reticle.transform().position();
    for (int i = 0; i < 5; ++i) {
        v.frame();
        const Vec3 now = v.reticle.transform().position();
        const float left = 5 - at.x; // target x: 1 + 1 x 4
        EXPECT_NEAR(now.x - at.x, 0.36f * left, 1e-4f);
        EXPECT_FLOAT_EQ(now.z, -1) << "keeps its depth";
        at = now;
    }
    EXPECT_EQ(v.viseur.playerDir, (Vec2{1, 0}));
    EXPECT_EQ(v.viseur.SpriteViseur.get(), nullptr) << "no sprite on this object";
}

TEST(Viseur, AZeroAimSitsOnTheCentre) {
    View v;
    v.frame();
    v.weapon.direction = {0, 0};
    v.reticle.transform().setPosition(Vec3{6, 6, -1});
    // Each frame leaves 0.64 of the distance, so after 60 frames the starting offset of (5, 4) is
    // far below the tolerance.
    for (int i = 0; i < 60; ++i)
        v.frame();
    EXPECT_NEAR(v.reticle.transform().position().x, 1, 1e-3f);
    EXPECT_NEAR(v.reticle.transform().position().y, 2, 1e-3f);
}

namespace {

struct Layer {
    Engine engine{3};
    bool batch = (engine.scene().beginBatch(), true);
    SceneObject& camera = engine.scene().createObject("Main Camera");
    SceneObject& followed = engine.scene().createObject("Suivi");
    SceneObject& layer = engine.scene().createObject("Fond");
    game::Parralax& p = layer.addComponent<game::Parralax>();
    Layer(float speed, float quad) {
        p.Speed = speed;
        p.quad = quad;
        p.ObjectSuivre = followed;
        engine.scene().endBatch();
    }
    void step() { engine.runFrame(0.02f); }
};

} // namespace

TEST(Parralax, DriftsAgainstTheCameraAtItsSpeed) {
    // A tile of 1000 keeps the wrap out of this test.
    Layer l(10, 1000);
    l.step(); // both camera positions are the start now
    EXPECT_EQ(l.p.Camera.get(), &l.camera);
    l.camera.transform().setPosition(Vec3{2, 1, -10});
    l.step();
    EXPECT_NEAR(l.layer.transform().position().x, -2 * 10 * 0.02f, 1e-5f);
    EXPECT_NEAR(l.layer.transform().position().y, -1 * 10 * 0.02f, 1e-5f);
    EXPECT_FLOAT_EQ(l.p.ancientPos, l.layer.transform().position().x);
    // Drift comes from the camera's movement since the last step, not from its position, so a
    // camera resting at x 2 adds nothing.
    l.step();
    EXPECT_NEAR(l.layer.transform().position().x, -0.4f, 1e-5f) << "still camera, no drift";
}

TEST(Parralax, WrapsByOneTileOnlyPastHalfATile) {
    // Half of a 20 unit tile is 10, and exactly 10 on either side stays put. An offset of 10.01
    // becomes -9.99. Speed is 0, so only the wrap can move the layer.
    struct Case {
        float offset, after;
    } cases[] = {{10, 10}, {10.01f, 10.01f - 20}, {-10.01f, -10.01f + 20}, {-10, -10}};
    for (const Case& c : cases) {
        Layer l(0, 20);
        l.layer.transform().setPosition(Vec3{c.offset, 0, 0});
        l.step();
        EXPECT_NEAR(l.layer.transform().position().x, c.after, 1e-4f) << c.offset;
    }
}

TEST(Parralax, ALayoutLayerWrapsAroundTheCameraItNames) {
    Layer l(0, 20);
    l.step();
    // A layer instantiated into the running scene, its fields set before its creation, as a
    // level's layout is.
    l.engine.scene().beginBatch();
    SceneObject& layer = l.engine.scene().createObject("Fond 2");
    auto& p = layer.addComponent<game::Parralax>();
    p.quad = 20;
    p.ObjectSuivreNom = "Main Camera";
    l.engine.scene().endBatch();
    EXPECT_EQ(p.ObjectSuivre.get(), &l.camera) << "taken at creation";
    // The new layer at x 0 is now 10.01 behind the camera, just past half a tile, and jumps
    // forward by 20.
    l.camera.transform().setPosition(Vec3{10.01f, 0, -10});
    l.step();
    EXPECT_NEAR(layer.transform().position().x, 20, 1e-4f) << "one tile toward the camera";
}

namespace {

struct Pulse {
    Engine engine{3};
    bool batch = (engine.scene().beginBatch(), true);
    SceneObject& obj = engine.scene().createObject("Bouton");
    game::makeview* m = nullptr;
    explicit Pulse(bool flat) {
        // The scale is set before the batch ends, because creation derives both turning points
        // from it: 2 x 1.1 and 2 / 1.1.
        obj.transform().setLocalScale({2, 2, 2});
        m = &obj.addComponent<game::makeview>();
        m->newButtonGrwo = flat;
        engine.scene().endBatch();
    }
    void step() { engine.runFrame(0.02f); }
};

} // namespace

TEST(makeview, ShrinksFirstAndSwingsBetweenItsTurningPoints) {
    Pulse p(false);
    EXPECT_FLOAT_EQ(p.m->Maxtaille, 2.2f);
    EXPECT_FLOAT_EQ(p.m->Mintaille, 2 / 1.1f);
    p.step();
    EXPECT_FLOAT_EQ(p.obj.transform().localScale().x, 2) << "the value from before the change";
    EXPECT_LT(p.m->taille, 2) << "shrinks first";
    // Down to the lower turning point, then up to the upper one.
    int turn = 0;
    // From 2, steps of 2 / 150 first pass the lower point of 1.818 on the 14th. The limit of 100
    // makes a pulse that does not turn fail instead of hanging.
    while (!p.m->grow && turn < 100) {
        p.step();
        ++turn;
    }
    EXPECT_LT(p.m->taille, p.m->Mintaille);
    int steps = 0;
    while (p.m->grow && steps < 100) {
        p.step();
        ++steps;
    }
    // A full swing is 29 steps of normaltaille / 150; from a start on the normal size the
    // 29th lands exactly on the upper point, which is not past it, so a 30th may follow.
    EXPECT_GE(steps, 29);
    EXPECT_LE(steps, 30);
    EXPECT_GT(p.m->taille, p.m->Maxtaille);
}

TEST(makeview, AFlattenedButtonsHeightFollowsHalfItsScale) {
    Pulse p(true);
    p.step();
    EXPECT_FLOAT_EQ(p.obj.transform().localScale().y, 2 * 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(p.obj.transform().localScale().z, 2);
}
