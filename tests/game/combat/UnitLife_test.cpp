// The life component: the death check and clock, the death sequence (once), the final
// stages of the player and of an enemy, the enemy counter, the pick-up drop by roll, stun,
// and the revive, on the small combat scene.
#include "CombatScene.h"

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "game/combat/PowerUpListe.h"
#include "game/flow/WorldVar.h"

#include <gtest/gtest.h>

#include <utility>

using namespace engine;
using namespace combat_test;
using game::WorldVar;

namespace {

// Adds the screen objects a player's death works on: the panel, the revive button under it, and
// the pause button. Panel and revive button start switched off, so a test can see them come on.
// The checks use activeSelf, so the button's own switch is read separately from its parent
// panel's.
struct PanelScene : CombatScene {
    SceneObject& panel = scene().createObject("Death Option");
    SceneObject& revive = scene().createObject("Revive", &panel);
    SceneObject& pause = scene().createObject("Pause");
    PanelScene() {
        panel.setActive(false);
        revive.setActive(false);
    }
    // Call this after the player's Fighter exists and before build(), as the tests here do.
    void wire(game::UnitLife& life) {
        life.RevivePanel = panel;
        life.ReviveButton = revive;
        life.PauseButton = pause;
    }
};

} // namespace

TEST(UnitLife, LifeAtExactlyZeroIsAlive) {
    CombatScene s;
    Fighter enemy(s, "Ennemy", false);
    s.build();
    // Read after build(), because building is what counts the fighter in. The counter is a global,
    // so tests either compare against this reading or set their own start value first.
    const int counted = WorldVar::Ennemy;
    enemy.life->MaxHp = 0;
    s.step(5);
    EXPECT_FALSE(enemy.life->death());
    EXPECT_EQ(enemy.life->DeathTime, 0);
    EXPECT_EQ(WorldVar::Ennemy, counted);
    EXPECT_TRUE(enemy.pd->enabled());

    // The smallest step below zero is enough: one step later the fighter is dead, its clock reads
    // 1 and the counter has dropped.
    enemy.life->MaxHp = -0.01f;
    s.step(1);
    EXPECT_TRUE(enemy.life->death());
    EXPECT_EQ(enemy.life->DeathTime, 1);
    EXPECT_EQ(WorldVar::Ennemy, counted - 1);
}

TEST(UnitLife, DeathSequenceRunsOnceWhileTheClockKeepsCounting) {
    CombatScene s;
    Fighter enemy(s, "Ennemy", false);
    s.build();
    const int counted = WorldVar::Ennemy;
    const std::size_t soundsBefore = s.sounds();
    enemy.life->MaxHp = -1; // the instant-death hazard's way
    s.step(1);
    ASSERT_TRUE(enemy.life->death());
    EXPECT_FALSE(enemy.life->InstantDeath);
    EXPECT_EQ(s.sounds(), soundsBefore + 1);
    EXPECT_NEAR(s.lastSound()->volume, 0.5f, 1e-6f);
    EXPECT_EQ(enemy.pd->KickTime, 20);
    // The sequence sets KickTime to 20, so zeroing it before each step exposes a second run. The
    // clock is unaffected and reaches 1 + 20 = 21, even though life keeps sinking.
    for (int i = 0; i < 20; ++i) {
        enemy.life->MaxHp -= 30; // further hits on the corpse
        enemy.pd->KickTime = 0;
        s.step(1);
    }
    EXPECT_EQ(enemy.life->DeathTime, 21);
    EXPECT_EQ(WorldVar::Ennemy, counted - 1); // down once
    EXPECT_EQ(s.sounds(), soundsBefore + 1);  // one cry
    EXPECT_EQ(enemy.pd->KickTime, 0);         // the sequence did not run again
}

TEST(UnitLife, EnemyCounterOnlyForControllersOnLayer12) {
    struct Case {
        int layer;
        int added;
    } cases[] = {{12, 1}, {9, 0}, {14, 0}, {0, 0}};
    for (const Case& c : cases) {
        CombatScene s;
        // Set before the fighter is built, since build() does the counting. On layer 12 the total
        // goes 3, 4 and back to 3 at death; on the other layers it stays 3 throughout.
        WorldVar::Ennemy = 3;
        WorldVar::ChangeNumEnnemy = false;
        Fighter f(s, "Ennemy", false);
        // The layer that decides is the one on bout, the object the test changes here.
        f.bout->setLayer(c.layer);
        s.build();
        EXPECT_EQ(WorldVar::Ennemy, 3 + c.added) << c.layer;
        EXPECT_EQ(WorldVar::ChangeNumEnnemy, c.added == 1) << c.layer;
        EXPECT_EQ(f.life->count, c.added == 1);
        // Cleared so that the check after death sees only a flag raised by the death itself.
        WorldVar::ChangeNumEnnemy = false;
        f.life->MaxHp = -5;
        s.step(3);
        EXPECT_EQ(WorldVar::Ennemy, 3) << c.layer;
        EXPECT_EQ(WorldVar::ChangeNumEnnemy, c.added == 1) << c.layer;
    }
}

// The clock stops at 100 and the final stage runs on the step after that. 1 + 99 steps leave the
// game running at normal speed; one more sets timeScale to 0 while DeathTime still reads 100.
TEST(UnitLife, PlayerFinalStageOnThe101stStepStopsTheGameAndShowsThePanel) {
    for (bool revivedBefore : {false, true}) {
        PanelScene s;
        Fighter player(s, "Perso", true);
        s.wire(*player.life);
        // With a revive already used, the button starts switched on, so the final stage has to
        // switch it off and not merely leave it alone.
        player.life->ReviveNumber = revivedBefore;
        if (revivedBefore)
            s.revive.setActive(true); // still on from the first death
        s.build();
        player.life->MaxHp = -1;
        s.step(1);
        EXPECT_FALSE(s.pause.activeSelf()) << "the pause button goes at death";
        s.step(99);
        EXPECT_EQ(player.life->DeathTime, 100);
        EXPECT_FLOAT_EQ(s.engine.time().timeScale, 1);
        EXPECT_FALSE(s.panel.activeSelf());
        s.step(1); // the 101st step below 0
        EXPECT_FLOAT_EQ(s.engine.time().timeScale, 0);
        EXPECT_TRUE(s.panel.activeSelf());
        EXPECT_EQ(s.revive.activeSelf(), !revivedBefore) << "one revive per life";
        EXPECT_FALSE(player.life->PermaDeath);
        EXPECT_EQ(player.life->DeathTime, 100);
    }
}

TEST(UnitLife, EnemyFinalStageOnThe201stStepDestroysIt) {
    CombatScene s;
    Fighter enemy(s, "Ennemy", false);
    s.build();
    // A Handle turns false once its object is destroyed, so it can be tested after the last step,
    // when the plain reference in the fighter may no longer be used.
    Handle<SceneObject> root(*enemy.root);
    enemy.life->MaxHp = -1;
    // An enemy's clock runs to 200, twice as far as the player's, and the object must still be
    // whole at that point.
    s.step(200);
    ASSERT_TRUE(root);
    EXPECT_EQ(enemy.life->DeathTime, 200);
    EXPECT_EQ(enemy.bout->getComponent<RigidBody>()->bodyType(), BodyType::Dynamic);
    s.step(1);
    EXPECT_FALSE(root) << "destroyed at its final stage";
    EXPECT_EQ(s.scene().find("Ennemy"), nullptr);
}

TEST(UnitLife, DeathSequenceMakesTheBodyLimpTranslucentAndNeutral) {
    CombatScene s;
    Fighter enemy(s, "Ennemy", false);
    SceneObject& kick1 = s.scene().createObject("Kick1", enemy.pied1);
    SceneObject& kick2 = s.scene().createObject("Kick2", enemy.pied2);
    enemy.pd->Kick1 = kick1;
    enemy.pd->Kick2 = kick2;
    SceneObject& removed = s.scene().createObject("Remove");
    enemy.life->Remove = removed;
    // Twenty limited hinges: about one in five loses its limits.
    for (int i = 0; i < 20; ++i) {
        auto& j = enemy.corps->addComponent<HingeJoint>();
        j.setUseLimits(true);
    }
    s.build();
    enemy.life->MaxHp = -1;
    s.step(1);
    EXPECT_FALSE(kick1.activeSelf());
    EXPECT_FALSE(kick2.activeSelf());
    EXPECT_FALSE(removed.activeSelf());
    for (auto& c : enemy.life->scriptRemove)
        EXPECT_FALSE(c->enabled());
    std::vector<SpriteRenderer*> sprites;
    enemy.root->getComponentsInChildren(sprites, true);
    for (auto* sp : sprites) {
        EXPECT_FLOAT_EQ(sp->color.a, 0.5f);
        EXPECT_FLOAT_EQ(sp->color.b, 1); // colour kept
    }
    std::vector<RigidBody*> bodies;
    enemy.root->getComponentsInChildren(bodies, true);
    for (auto* b : bodies)
        EXPECT_EQ(b->object().layer(), 17);
    // With one in five, about 4 of the 20 hinges should go limp. The bounds accept 1 to 11, which
    // allows for chance but still rejects none or all.
    int limp = 0;
    std::vector<HingeJoint*> joints;
    enemy.corps->getComponents(joints);
    for (auto* j : joints)
        limp += j->useLimits() ? 0 : 1;
    EXPECT_GT(limp, 0);
    EXPECT_LT(limp, 12);
}

// Among the rolls tried, 16 to 20 bring the life pick-up unless it is already out, and 13 brings
// the big one in either case. The rolls 14 and 15 and those up to 12 move nothing.
TEST(UnitLife, PickUpDropByRoll) {
    struct Case {
        int roll;
        bool lifeOutAlready;
        bool bigOutAlready;
        bool lifeMoved, bigMoved;
    } cases[] = {
        {16, false, false, true, false},  {20, false, false, true, false},
        {18, true, false, false, false}, // the life pick-up is out: left where it is
        {13, false, false, false, true},  {13, false, true, false, true},   // moved even if out
        {14, false, false, false, false}, {15, false, false, false, false}, // the coin stays
        {0, false, false, false, false},  {12, false, false, false, false},
    };
    for (const Case& c : cases) {
        CombatScene s;
        SceneObject& list = s.scene().createObject("PowerUp");
        list.setTag("PowerUp");
        auto& drops = list.addComponent<game::PowerUpListe>();
        SceneObject& vie = s.scene().createObject("Vie", &list);
        SceneObject& big = s.scene().createObject("Big", &list);
        SceneObject& coin = s.scene().createObject("Coin", &list);
        for (SceneObject* o : {&vie, &big, &coin}) {
            // Parked far from the fighter, so a pick-up that is already out but was not moved
            // fails the position check.
            o->transform().setPosition(Vec3{-50, -50, 0});
            o->setActive(false);
        }
        vie.setActive(c.lifeOutAlready);
        big.setActive(c.bigOutAlready);
        drops.Vie = vie;
        drops.Big = big;
        drops.Coin = coin;
        Fighter enemy(s, "Ennemy", false, 5);
        s.build();
        ASSERT_EQ(enemy.life->Relache.size(), 1u);
        // Taken before the death, as the expected drop place is where the torso was at that
        // moment.
        const Vec3 torso = enemy.corps->transform().position();
        enemy.life->MaxHp = -1;
        // Nothing else in this scene draws random numbers: the drop roll is the first.
        s.engine.random().setSeed(seedRolling(0, 21, c.roll));
        s.engine.runFrame(0.02f);
        // Both conditions are needed: in the row with roll 18 the life pick-up is active but still
        // at x = -50, so it counts as not moved.
        auto movedHere = [&](SceneObject& o) {
            return o.activeSelf() && std::abs(o.transform().position().x - torso.x) < 1e-4f;
        };
        EXPECT_EQ(movedHere(vie), c.lifeMoved) << c.roll;
        EXPECT_EQ(movedHere(big), c.bigMoved) << c.roll;
        EXPECT_FALSE(coin.activeSelf()) << c.roll;
    }
}

TEST(UnitLife, StunOnceAtATimeWithTheBehavioursOffAndBack) {
    struct Case {
        bool player;
        float seconds;
    } cases[] = {{true, 1.0f}, {false, 2.0f}};
    for (const Case& c : cases) {
        CombatScene s;
        Fighter f(s, "F", c.player);
        SceneObject& button = s.scene().createObject("BoutonBas");
        auto& buttonSprite = button.addComponent<SpriteRenderer>();
        f.pd->BoutonBas = buttonSprite;
        s.build();
        f.pd->direction = {1, 0};
        f.pd->direction2 = {1, 0};
        f.pd->KickTime = 7;
        f.pd->CooldownKick = 9;
        f.foot1->haut = true;
        f.life->StunActivate();
        EXPECT_TRUE(f.life->stun);
        for (auto& comp : f.life->scriptRemove)
            EXPECT_FALSE(comp->enabled());
        EXPECT_EQ(f.pd->direction, (Vec2{0, 0}));
        EXPECT_EQ(f.pd->direction2, (Vec2{0, 0}));
        // Only the player's stun hides the button; for the other fighter it stays visible.
        EXPECT_EQ(buttonSprite.enabled(), !c.player);

        // Turns seconds into steps of 0.02 s: 50 for the player and 100 for the other fighter.
        // Adding 0.5 rounds to nearest, so a quotient a hair below 50 is not cut to 49.
        const int steps = static_cast<int>(c.seconds / 0.02f + 0.5f);
        s.step(steps / 2);
        // For the player this second call comes at step 25. If it restarted the timer, the stun
        // would last until step 75 instead of ending at step 50.
        f.life->StunActivate(); // ignored: one stun at a time
        s.step(steps - steps / 2 - 1);
        EXPECT_TRUE(f.life->stun) << "not over before its time";
        // Raised again just before the end, so the false seen below must come from the stun
        // ending.
        f.foot1->haut = true;
        s.step(1);
        EXPECT_FALSE(f.life->stun) << "the second stun did not extend the first";
        for (auto& comp : f.life->scriptRemove)
            EXPECT_TRUE(comp->enabled());
        EXPECT_FALSE(f.foot1->haut);
        EXPECT_FALSE(f.pd->control);
        EXPECT_EQ(f.pd->KickTime, 0);
        EXPECT_EQ(f.pd->CooldownKick, 0);
        EXPECT_TRUE(buttonSprite.enabled());
    }
}

// Life 0 is still alive (death begins below 0), and a player's blows cost a flat 4 or 7 from
// 120, so a stun ending at exactly 0 is common: it must hand the fighter back, else it lies
// switched off for good, neither alive to the enemies (which skip a disabled controller) nor
// dead.
TEST(UnitLife, StunEndingGivesTheFighterBackOnlyWhileAlive) {
    for (auto [life, back] : {std::pair{0.0f, true}, {0.5f, true}, {-3.0f, false}}) {
        CombatScene s;
        Fighter f(s, "F", true);
        s.build();
        f.life->StunActivate();
        f.life->MaxHp = life;
        // Called directly, with no step after the life is set. The death sequence therefore has no
        // chance to run, and at -3 the behaviours stay off because RemoveStun itself leaves them
        // off. The stun flag is cleared in either case.
        f.life->RemoveStun();
        EXPECT_FALSE(f.life->stun);
        for (auto& comp : f.life->scriptRemove)
            EXPECT_EQ(comp->enabled(), back) << life;
    }
}

TEST(UnitLife, ReviveRestoresThePlayerAndTheNextDeathHidesTheReviveButton) {
    PanelScene s;
    Fighter player(s, "Perso", true);
    s.wire(*player.life);
    s.build();
    player.life->MaxHp = -1;
    s.step(101);
    ASSERT_TRUE(s.revive.activeSelf());
    // What the rewarded-video handler does.
    s.engine.time().timeScale = 1;
    // Life has to be back above zero before stepping on, or the next life check would start a new
    // death.
    player.life->MaxHp = 120;
    player.life->ReviveJoueur();
    // The caller records the used revive, not ReviveJoueur. This flag is what hides the button at
    // the second death.
    player.life->ReviveNumber = true;
    s.panel.setActive(false);

    EXPECT_FALSE(player.life->death());
    EXPECT_EQ(player.life->DeathTime, 0);
    EXPECT_FALSE(player.life->PermaDeath);
    EXPECT_EQ(player.pd->KickTime, 0);
    for (auto& c : player.life->scriptRemove)
        EXPECT_TRUE(c->enabled());
    std::vector<SpriteRenderer*> sprites;
    player.root->getComponentsInChildren(sprites, true);
    for (auto* sp : sprites)
        EXPECT_FLOAT_EQ(sp->color.a, 1);
    EXPECT_EQ(player.tete->layer(), 9);
    s.step(5);
    EXPECT_FALSE(player.life->death());

    player.life->MaxHp = -1;
    // The revive reset the clock to 0, so the second death needs the full 101 steps again.
    s.step(101);
    EXPECT_FLOAT_EQ(s.engine.time().timeScale, 0);
    EXPECT_TRUE(s.panel.activeSelf());
    EXPECT_FALSE(s.revive.activeSelf()) << "no second revive";
}

TEST(UnitLife, GrowAndParalyseReversals) {
    CombatScene s;
    Fighter f(s, "F", false);
    s.build();
    const Vec3 headWorld = f.tete->transform().position();
    f.tete->transform().setLocalScale({1.5f, 1.5f, 1.5f});
    // Starts a 10 s wait, which is 500 steps of 0.02 s. After 499 the head must still be at 1.5.
    f.life->BiggerReverseTimer();
    s.step(499);
    EXPECT_FLOAT_EQ(f.tete->transform().localScale().x, 1.5f);
    const std::size_t before = s.sounds();
    s.step(1); // 10 s
    // The world scale is what must return to 1, and the head must not shift in height while it
    // shrinks.
    EXPECT_NEAR(f.tete->transform().lossyScale().x, 1, 1e-5f);
    EXPECT_NEAR(f.tete->transform().position().y, headWorld.y, 1e-3f);
    EXPECT_EQ(s.sounds(), before + 1);
    EXPECT_NEAR(s.lastSound()->volume, 0.4f, 1e-6f);

    auto* body = f.corps->getComponent<RigidBody>();
    body->setVelocity({3, 4});
    // The test freezes the body itself, because the call below only stops the motion at once and
    // lifts the freeze later.
    body->setFreezeRotation(true);
    f.life->ParalyseReverseTimer();
    EXPECT_EQ(body->velocity(), (Vec2{0, 0}));
    EXPECT_NEAR(s.lastSound()->volume, 1, 1e-6f);
    // 1.5 s are 75 steps: after 74 the rotation is still frozen, and the next step frees it.
    s.step(74);
    EXPECT_TRUE(body->freezeRotation());
    s.step(1); // 1.5 s
    EXPECT_FALSE(body->freezeRotation());
}

TEST(UnitLife, AFighterThrownOutOfTheWorldDiesAsAFallDoes) {
    CombatScene s;
    SceneObject& ground = s.scene().createObject("Sol");
    ground.transform().setPosition(Vec2{0, -2});
    ground.addComponent<BoxCollider>().setSize({20, 1});
    Fighter enemy(s, "Ennemy", false);
    s.build();
    const int counted = WorldVar::Ennemy;
    // A few ordinary steps first show that the fighter lives while it stays near the floor.
    s.step(5);
    ASSERT_FALSE(enemy.life->death());
    enemy.root->transform().setPosition(Vec2{0, -60}); // far below the floor
    s.step(2);
    EXPECT_TRUE(enemy.life->death());
    // The test never lowers the life here, so a value below zero shows that leaving the world took
    // it away and led to the normal death check.
    EXPECT_LT(enemy.life->MaxHp, 0);
    EXPECT_EQ(WorldVar::Ennemy, counted - 1); // the ordinary death sequence
    EXPECT_TRUE(enemy.root->alive());         // the engine does not remove a fighter itself
}
