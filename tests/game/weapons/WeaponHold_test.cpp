// The one take and release of a weapon, for both sides and both ways of letting go, and
// the table of components that other code still reaches by registered name.
#include "WeaponScene.h"

#include "engine/core/ComponentType.h"
#include "game/combat/FighterParts.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace weapons_test;

// Each case builds a new scene, has a fighter take a weapon through weaponHold::take, checks the
// held state, lets five steps pass, then releases it and checks what was undone and what was kept.
// Side and manner of release vary independently of the weapon's kind: the side decides the layers,
// the manner decides countdown, mass and motion.
TEST(WeaponHold, TakeAndReleaseForEitherSide) {
    struct Case {
        const char* what;
        bool player, firearm;
        game::weaponHold::Release how;
        // A released weapon's layer is its held layer plus 2: 13 becomes 15 for the player, 14
        // becomes 16 for an enemy.
        int heldLayer, releasedLayer, countdown;
        bool spun;
    } cases[] = {
        {"player throws a bat", true, false, game::weaponHold::Release::Throw, 13, 15, 100, true},
        {"enemy throws a gun", false, true, game::weaponHold::Release::Throw, 14, 16, 100, true},
        {"player dies with a gun", true, true, game::weaponHold::Release::Drop, 13, 15, 3, false},
        {"enemy dies with a bat", false, false, game::weaponHold::Release::Drop, 14, 16, 3, false},
    };
    for (const Case& c : cases) {
        WeaponScene s;
        WeaponScene::Holder h(s, c.player ? "Perso" : "Ennemy", c.player, 0);
        game::arme& a = s.weapon("Arme", c.firearm);
        SceneObject& shoot = s.scene().createObject("Shoot");
        SceneObject& reticle = s.scene().createObject("Viseur");
        h.pd->ShootButton = shoot;
        h.pd->Viseur = reticle;
        s.step();
        // Switched on for the player's cases so that the release has something to clear.
        a.SlowActive = c.player;
        ASSERT_TRUE(game::weaponHold::take(*h.pd, a)) << c.what;
        SceneObject& w = a.object();
        auto& hinge = *w.getComponent<HingeJoint>();
        auto& col = *w.getComponent<Collider>();
        EXPECT_TRUE(a.Equiped && h.pd->PosArme) << c.what;
        EXPECT_EQ(a.Porteur.get(), h.pd) << c.what;
        EXPECT_EQ(w.tag(), "Untagged") << c.what;
        EXPECT_EQ(w.layer(), c.heldLayer) << c.what;
        EXPECT_EQ(hinge.connectedBody(), h.pd->rb.get()) << c.what;
        EXPECT_EQ(col.enabled(), !c.firearm) << "a held firearm does not collide";
        s.step(5);
        // The aim is along +x, which is why the throw is checked on the x velocity.
        h.pd->direction2 = {1, 0};
        game::weaponHold::release(*h.pd, c.how);
        EXPECT_FALSE(a.Equiped || h.pd->PosArme || a.SlowActive) << c.what;
        // Porteur outlives the release, so it cannot be used to tell whether a weapon is held;
        // Equiped can.
        EXPECT_EQ(a.Porteur.get(), h.pd) << "the holder is kept";
        EXPECT_EQ(w.layer(), c.releasedLayer) << c.what;
        EXPECT_FALSE(hinge.enabled() || hinge.useLimits()) << c.what;
        EXPECT_EQ(hinge.connectedBody(), nullptr) << c.what;
        EXPECT_TRUE(col.enabled()) << c.what;
        EXPECT_EQ(a.TimeStopDegat, c.countdown) << c.what;
        EXPECT_FALSE(reticle.activeSelf()) << c.what;
        // Both buttons exist in every case, but an enemy's release leaves the shoot button active
        // while the reticle goes for either side.
        EXPECT_EQ(shoot.activeSelf(), !c.player) << "the player's shoot button goes";
        auto& body = *w.getComponent<RigidBody>();
        // A throw sets the mass to 2, whereas a drop gives the body the weapon's own mass.
        EXPECT_FLOAT_EQ(body.mass(), c.spun ? 2 : a.mass) << c.what;
        if (c.spun) {
            EXPECT_FLOAT_EQ(h.pd->speed, 16) << c.what;
            EXPECT_GT(body.velocity().x, 1) << "flung along the aim";
        } else {
            EXPECT_EQ(body.velocity(), (Vec2{})) << "dropped still";
        }
    }
}
