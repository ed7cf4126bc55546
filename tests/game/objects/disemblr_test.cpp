// The dismembering trap: what a touch by the player takes apart, what an enemy's touch
// does (nothing), and the restart of the level on the 99th step after the last touch.
#include "CombatScene.h"

#include "engine/physics/FixedJoint.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Jambe.h"
#include "game/fighter/Main.h"
#include "game/objects/disemblr.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;

namespace {

// A scene registered with the engine, so the trap can reload it: a stickman of a few
// parts under "bout" (hinged legs with their leg and foot components, a hinged hand with
// the hand marker, a torso welded on with its balance) and the trap. Counts its builds.
struct TrapScene : CombatScene {
    int builds = 0;
    SceneObject* bout = nullptr;
    game::disemblr* trap = nullptr;

    TrapScene() {
        build();
        engine.registerScene(7, "piege", [this](Engine& e) {
            ++builds;
            Scene& sc = e.scene();
            SceneObject& root = sc.createObject("Perso");
            bout = &sc.createObject("bout", &root);
            bout->setLayer(9);
            bout->addComponent<RigidBody>();
            auto& pd = bout->addComponent<game::PlayerDirection>();
            pd.AI = true;
            pd.Ally = true; // an enemy's controller would move its bodies to layer 12
            auto part = [&](const char* name) -> SceneObject& {
                SceneObject& o = sc.createObject(name, bout);
                o.setLayer(9);
                o.addComponent<RigidBody>();
                return o;
            };
            for (const char* leg : {"Jambe1", "Jambe2"}) {
                SceneObject& o = part(leg);
                o.addComponent<HingeJoint>().setConnectedBody(bout->getComponent<RigidBody>());
                o.addComponent<game::Jambe>();
            }
            SceneObject& foot = part("Pied1");
            foot.addComponent<HingeJoint>();
            foot.addComponent<game::Pied>();
            SceneObject& hand = part("main 2");
            hand.addComponent<HingeJoint>();
            hand.addComponent<game::Main>();
            SceneObject& torso = part("Corps 2");
            torso.addComponent<FixedJoint>();
            torso.addComponent<game::Equilibre>();
            SceneObject& t = sc.createObject("Piege");
            trap = &t.addComponent<game::disemblr>();
        });
        engine.loadScene("piege");
    }
    SceneObject& part(const char* name) { return *bout->child(name); }
    template <class T> bool on(const char* name) { return part(name).getComponent<T>()->enabled(); }
};

} // namespace

TEST(disemblr, APlayersTouchLetsGoEveryJointAndSwitchesOffThePartsBehaviours) {
    TrapScene s;
    s.step(1);
    s.trap->onContactBegin(contactWith(s.part("Jambe1"), {0, -3}));
    EXPECT_EQ(s.trap->ParentStick.get(), s.bout);
    EXPECT_EQ(s.trap->countRestart, 100);
    EXPECT_FALSE(s.on<HingeJoint>("Jambe1"));
    EXPECT_FALSE(s.on<HingeJoint>("Jambe2"));
    EXPECT_FALSE(s.on<game::Jambe>("Jambe2"));
    EXPECT_FALSE(s.on<HingeJoint>("Pied1"));
    EXPECT_FALSE(s.on<game::Pied>("Pied1"));
    EXPECT_FALSE(s.on<game::Main>("main 2"));
    EXPECT_FALSE(s.on<FixedJoint>("Corps 2"));
    EXPECT_FALSE(s.on<game::Equilibre>("Corps 2"));
    // The controller sits on the stick's own object, which no joint holds: it keeps
    // running, as the rule only reaches the jointed parts.
    EXPECT_TRUE(s.bout->getComponent<game::PlayerDirection>()->enabled());
}

TEST(disemblr, AnEnemysTouchDoesNothing) {
    TrapScene s;
    s.step(1);
    s.part("Jambe1").setLayer(12);
    s.trap->onContactBegin(contactWith(s.part("Jambe1"), {0, -3}));
    EXPECT_EQ(s.trap->countRestart, 0);
    EXPECT_TRUE(s.on<HingeJoint>("Jambe1"));
    s.step(200);
    EXPECT_EQ(s.builds, 1);
}

TEST(disemblr, TheLevelRestartsOnThe99thStepAfterTheLastTouch) {
    struct Case {
        int secondTouch; // steps after the first touch; 0 for none
        int reloadStep;  // counted from the first touch
    } cases[] = {{0, 99}, {50, 149}, {98, 197}};
    for (const Case& c : cases) {
        TrapScene s;
        s.step(1);
        s.trap->onContactBegin(contactWith(s.part("Jambe1"), {0, -3}));
        game::disemblr* trap = s.trap;
        int reloaded = 0;
        for (int step = 1; step <= 250 && !reloaded; ++step) {
            s.step(1);
            if (s.builds > 1)
                reloaded = step;
            else if (step == c.secondTouch)
                trap->onContactBegin(contactWith(s.part("Pied1"), {0, -3}));
            if (!reloaded && step == c.reloadStep - 1) {
                EXPECT_EQ(trap->countRestart, 2) << "the count one step before";
            }
        }
        EXPECT_EQ(reloaded, c.reloadStep) << "second touch " << c.secondTouch;
        // A fresh copy of the level: whole again, its trap at rest.
        EXPECT_TRUE(s.on<HingeJoint>("Jambe1"));
        EXPECT_EQ(s.trap->countRestart, 0);
        s.step(300);
        EXPECT_EQ(s.builds, 2);
    }
}
