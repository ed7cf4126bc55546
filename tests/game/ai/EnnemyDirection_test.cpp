// The enemy AI's rules in the arena with the real templates: the state roll on each
// threshold, the difficulty, the weapon search and take, the target search on either side,
// the throw's chance and sound, the fight tick and the prepared attack with its cancellation,
// and getting back up and unstuck.
#include "AiArena.h"

#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/fighter/Equilibre.h"
#include "game/fighter/Pied.h"
#include "game/weapons/WeaponHold.h"

#include <cmath>

namespace ai_test {
namespace {

// A copy of the generator: the AI's next draws, read without taking them.
struct Peek {
    Random r;
    explicit Peek(Engine& e) : r(e.random()) {}
};

// ---------------------------------------------------------------- creation

TEST_F(AiArena, CreationSetsUpTheFighterForTheAi) {
    // Designer values are changed on the template before spawn(), because the enemy derives its
    // settings from them at creation. Without AttackSpeed the rest value is 150, with it 100;
    // PunchState() later copies that value into the controller's kick cooldown.
    templateAi().AttackSpeed = false;
    Fighter e = spawn();
    EXPECT_TRUE(e.pd->AI);
    EXPECT_FLOAT_EQ(e.ai->speed, e.pd->speed) << "the normal speed is saved";
    EXPECT_EQ(e.ai->ReposFactor, 150);
    EXPECT_EQ(e.ai->Unit.get(), e.life);
    EXPECT_EQ(e.ai->source.get(), camera.getComponent<AudioSource>());
    // Every fighter's controller object (itself included: the search skips its own side).
    ASSERT_EQ(e.ai->ListJoueur.size(), 2u);
    EXPECT_EQ(e.ai->ListJoueur[0].get(), player.bout);
    EXPECT_EQ(e.ai->ListJoueur[1].get(), e.bout);
    ASSERT_EQ(e.ai->ListArme.size(), 2u);
    EXPECT_EQ(e.ai->ListArme[0].get(), bat.getComponent<arme>());
    EXPECT_GE(e.ai->IntState, 0);
    EXPECT_LE(e.ai->IntState, 100);
    EXPECT_TRUE(e.ai->isInvoking("ChangeStateAi"));
    EXPECT_TRUE(e.ai->isInvoking("FightSchema"));

    templateAi().AttackSpeed = true;
    EXPECT_EQ(spawn(kBrawler, {10, 0}).ai->ReposFactor, 100) << "a quick attacker";
}

// The player's rig carries the same AI component. Without DirControl it must schedule nothing and
// gather no lists, or it would compete with the joystick for the controller.
TEST_F(AiArena, TheRigsAiSleepsUntilATemplateGivesItTheController) {
    EnnemyDirection& dormant = *player.ai;
    EXPECT_FALSE(dormant.DirControl);
    EXPECT_FALSE(player.pd->AI) << "the player is steered by the joystick";
    EXPECT_FALSE(dormant.isInvoking("ChangeStateAi"));
    EXPECT_TRUE(dormant.ListJoueur.empty());
}

TEST_F(AiArena, DifficultySetsTheDelayAndRaisesLowAttackChancesAtTheTop) {
    struct Case {
        int difficulty;
        float chance, delayAfter, chanceAfter;
    } cases[] = {
        {0, 0.4f, 1.0f, 0.4f},    {1, 0.4f, 0.6f, 0.4f},
        {2, 0.4f, 0.3f, 0.6f},                           // below 0.5: times 1.5
        {2, 0.5f, 0.3f, 0.5f},                           // 0.5 and more: as it is
        {2, 0.49f, 0.3f, 0.735f}, {1, 0.2f, 0.6f, 0.2f}, // only the top difficulty raises it
    };
    float x = -20;
    for (const Case& c : cases) {
        // The difficulty is a global that outlives the test; the arena's destructor sets it back
        // to 0.
        game::WorldVar::DifficultyLevel = c.difficulty;
        templateAi().ChanceAttack = c.chance;
        // Each enemy stands 4 further right, from x -16 to 4, so they do not share a place. The
        // stored fields and the static functions must give the same figures, such as 0.49 x 1.5 =
        // 0.735 at difficulty 2.
        Fighter e = spawn(kBrawler, {x += 4, 0});
        EXPECT_FLOAT_EQ(e.ai->DelayAttack, c.delayAfter) << c.difficulty << " " << c.chance;
        EXPECT_FLOAT_EQ(e.ai->ChanceAttack, c.chanceAfter) << c.difficulty << " " << c.chance;
        EXPECT_FLOAT_EQ(EnnemyDirection::delayFor(c.difficulty), c.delayAfter);
        EXPECT_FLOAT_EQ(EnnemyDirection::chanceFor(c.difficulty, c.chance), c.chanceAfter);
    }
}

// ---------------------------------------------------------------- state roll

TEST_F(AiArena, ARollOnAThresholdBelongsToTheBandAboveIt) {
    // The thresholds are tried from the weapon band down, and a roll equal to one belongs to its
    // band: 89 misses 90 and lands in jump, while 39 misses even the lowest, 40, and changes
    // nothing.
    Fighter e = frozen();
    place(bat, {-10, 0.2f}); // sought, out of reach
    EnnemyDirection& ai = *e.ai;
    ai.WeaponRatio = 90;
    ai.JumpRatio = 80;
    ai.AssisRatio = 70;
    ai.FuiteRatio = 60;
    ai.AttackRatio = 50;
    ai.NormalRatio = 40;
    constexpr int kUnchanged = 9;
    struct Case {
        int roll, state;
    } cases[] = {
        {100, 5}, {90, 5}, {89, 4}, {80, 4}, {79, 3}, {70, 3},          {69, 2},
        {60, 2},  {59, 1}, {50, 1}, {49, 0}, {40, 0}, {39, kUnchanged}, {0, kUnchanged},
    };
    for (const Case& c : cases) {
        ai.StateIA = kUnchanged;
        // Fleeing reverses the last goal: (3, 4) has length 5, so the direction becomes (-0.6,
        // -0.8). Jumping keeps x and adds 0.5 to y, from 0.8 to 1.3.
        ai.Cible = {3, 4};
        e.pd->direction = {0.6f, 0.8f};
        // The call acts on the roll already stored and then draws the next one, which is why
        // IntState is set first and only its range is checked afterwards.
        ai.IntState = c.roll;
        ai.ChangeStateAi();
        EXPECT_EQ(ai.StateIA, c.state) << "roll " << c.roll;
        const Vec2 d = e.pd->direction;
        switch (c.state) {
        case 4:
            EXPECT_EQ(d, (Vec2{0.6f, 1.3f})) << "jump keeps its x";
            break;
        case 3:
            EXPECT_EQ(d, (Vec2{0, -1}));
            break;
        case 2:
            EXPECT_NEAR(d.x, -0.6f, 1e-6f) << "away from the last goal";
            EXPECT_NEAR(d.y, -0.8f, 1e-6f);
            break;
        case 0:
            EXPECT_EQ(d, (Vec2{0, 0}));
            break;
        case kUnchanged:
            EXPECT_EQ(d, (Vec2{0.6f, 0.8f}));
            break;
        default: // attack and weapon aim at their goal
            EXPECT_LT(d.x, 0) << "toward the player or the bat, both to the left";
        }
        EXPECT_GE(ai.IntState, 0);
        EXPECT_LE(ai.IntState, 100);
    }
}

TEST_F(AiArena, AThresholdAbove100SwitchesItsStateOff) {
    Fighter e = frozen();
    EnnemyDirection& ai = *e.ai;
    ai.WeaponRatio = 101;
    ai.JumpRatio = 50;
    ai.IntState = 100;
    ai.ChangeStateAi();
    EXPECT_EQ(ai.StateIA, 4);
}

TEST_F(AiArena, NoStateChangeWhilePreparingOrDead) {
    Fighter e = frozen();
    EnnemyDirection& ai = *e.ai;
    ai.NormalRatio = 0;
    for (int which = 0; which < 2; ++which) {
        ai.StateIA = 3;
        ai.IntState = 99;
        ai.AttackPrep = which == 0;
        e.life->MaxHp = which == 0 ? 100 : 0; // 0 counts as no life left here
        ai.ChangeStateAi();
        EXPECT_EQ(ai.StateIA, 3);
        EXPECT_EQ(ai.IntState, 99) << "the roll is kept for later";
    }
}

// ---------------------------------------------------------------- weapons

class WeaponSearch : public AiArena {
protected:
    Fighter e = frozen();
    SceneObject& bat2 =
        sb.scene().instantiate(*sb.content->findTemplate("templates/weapons/bat.json"));

    void SetUp() override {
        place(*e.bout, {0, 2}); // whole numbers: the squared distances below are exact
        place(bat, {-60, 0.2f});
        place(pistol, {-60, 0.2f});
        place(bat2, {-60, 0.2f});
        e.ai->ListArme = {bat.getComponent<arme>(), bat2.getComponent<arme>(),
                          pistol.getComponent<arme>()};
        e.ai->StateIA = 0;
    }
};

// Both bats are at squared distance 100. Only a strictly nearer weapon may replace the one found
// so far, so the arena's bat, first in the list, wins and the direction points right.
TEST_F(WeaponSearch, OfTwoAtTheSameDistanceTheFirstInTheListIsSought) {
    place(bat2, {-10, 2});
    place(bat, {10, 2});
    e.ai->directionArme();
    EXPECT_EQ(e.ai->StateIA, 5);
    EXPECT_EQ(e.ai->Arme.get(), &bat);
    EXPECT_EQ(e.pd->direction, (Vec2{1, 0}));
    EXPECT_EQ(e.ai->Position, (Vec3{10, 2, 0}));
    EXPECT_FALSE(e.pd->PosArme) << "10 away: walked to, not taken";
}

// The limit is on squared distance and is strict: 7 gives 49 and is too far, 6.99 gives about
// 48.86 and is taken.
TEST_F(WeaponSearch, SevenAwayIsWalkedToButNotTakenAndJustInsideIsTaken) {
    place(bat, {-7, 2}); // d2 = 49
    e.ai->directionArme();
    EXPECT_EQ(e.ai->StateIA, 5);
    EXPECT_EQ(e.pd->direction, (Vec2{-1, 0}));
    EXPECT_FALSE(e.pd->PosArme);
    EXPECT_TRUE(bat.compareTag(tags::Arme));

    place(bat, {-6.99f, 2});
    const std::size_t sounds = audio.totalPlayed();
    e.ai->directionArme();
    // A take has to change several things together: the weapon's flag and bearer, its tag so that
    // it no longer counts as free, its layer, and its own hinge, which is enabled and tied to the
    // hand's body. A throw releases the flag and the hinge but keeps the bearer.
    ASSERT_TRUE(e.pd->PosArme);
    arme& a = *bat.getComponent<arme>();
    EXPECT_TRUE(a.Equiped);
    EXPECT_EQ(a.Porteur.get(), e.pd);
    EXPECT_TRUE(bat.compareTag(tags::Untagged));
    EXPECT_EQ(bat.layer(), layers::EnemyHit);
    EXPECT_EQ(e.pd->JointArme.get(), bat.getComponent<HingeJoint>());
    EXPECT_TRUE(e.pd->JointArme->enabled());
    EXPECT_EQ(e.pd->JointArme->connectedBody(), e.pd->rb.get());
    EXPECT_FLOAT_EQ(e.pd->speed, EnnemyDirection::kSpeedAfterTake);
    EXPECT_NEAR(bat.transform().position().x, e.pd->rb->object().transform().position().x, 1e-5f)
        << "hung from the hand";
    // The camera is about 10 away: near enough to hear the take.
    ASSERT_EQ(audio.totalPlayed(), sounds + 1);
    EXPECT_EQ(lastOf(e.ai->Grab)->volume, 1);

    e.ai->StateIA = 0;
    e.ai->directionArme();
    EXPECT_EQ(e.ai->StateIA, 1) << "holding one: it goes for a target instead";
}

TEST_F(WeaponSearch, HeldWeaponsAreNeverSought) {
    place(bat, {-3, 2});
    // At 3 away the bat would win on distance and even be taken; Equiped alone rules it out, and
    // the free pistol 20 away is sought.
    bat.getComponent<arme>()->Equiped = true; // someone else holds it
    place(pistol, {20, 2});
    e.ai->directionArme();
    EXPECT_EQ(e.ai->Arme.get(), &pistol);
    EXPECT_EQ(e.pd->direction, (Vec2{1, 0}));
}

TEST_F(WeaponSearch, NothingWithin40GoesForATargetAndTheHitFlagDoesNothing) {
    // A distance of 40 gives 1600, the strict bound of the search, so the bat does not count and
    // the AI falls back to attacking. With Hit raised the call has no effect, even with the bat 1
    // away.
    place(bat, {40, 2}); // d2 = 1600
    e.ai->directionArme();
    EXPECT_EQ(e.ai->StateIA, 1);

    e.ai->StateIA = 0;
    e.pd->Hit = true;
    place(bat, {-1, 2});
    e.ai->directionArme();
    EXPECT_EQ(e.ai->StateIA, 0);
    EXPECT_FALSE(e.pd->PosArme);
}

TEST_F(WeaponSearch, AStartingWeaponIsHeldFromTheFirstStep) {
    EnnemyDirection& t = templateAi("templates/enemies/04-gunner.json");
    ASSERT_TRUE(t.ArmeDepart);
    Fighter g = spawn("templates/enemies/04-gunner.json", {12, 0});
    // One step has to be enough to take the gun. The gun's own creation happens as well, and it
    // must not put back the layer and collider of a free weapon.
    sb.run(1);
    ASSERT_TRUE(g.pd->PosArme);
    SceneObject& gun = g.pd->JointArme->object();
    arme& a = *gun.getComponent<arme>();
    EXPECT_TRUE(a.rangeWeapon && a.Equiped);
    EXPECT_EQ(gun.layer(), layers::EnemyHit) << "its own creation does not free it again";
    EXPECT_FALSE(gun.getComponent<Collider>()->enabled()) << "a held firearm does not collide";
    EXPECT_EQ(g.ai->Arme.get(), &gun);
    EXPECT_EQ(g.ai->ListArme.back().get(), &a) << "known, to be sought again once thrown";
}

// ---------------------------------------------------------------- targets

TEST_F(AiArena, TheTargetIsTheFirstOpposingFighterInTheListNotTheNearest) {
    Fighter e = frozen();
    Fighter ally = frozen("templates/enemies/ally.json", {4, 0});
    place(*e.bout, {6, 2});
    place(*ally.bout, {5, 2});
    place(*player.bout, {-6, 2});
    // The search takes the first enabled fighter of the other side. The player is 12 away and the
    // ally 1, yet the player comes first in the list, so Cible is (-12, 0) and Distance, which is
    // squared, is 144.
    e.ai->ListJoueur = {player.bout, ally.bout, e.bout};
    e.ai->attaque();
    EXPECT_EQ(e.ai->StateIA, 1);
    EXPECT_EQ(e.ai->Cible, (Vec2{-12, 0}));
    EXPECT_EQ(e.ai->Position, (Vec3{-6, 2, 0}));
    EXPECT_FLOAT_EQ(e.ai->Distance, 144);
    EXPECT_EQ(e.pd->direction, (Vec2{-1, 0}));

    // An ally's AI goes for the enemies, whichever comes first.
    ally.ai->ListJoueur = {player.bout, ally.bout, e.bout};
    ally.ai->attaque();
    EXPECT_EQ(ally.ai->Cible, (Vec2{1, 0}));
    EXPECT_EQ(ally.pd->direction, (Vec2{1, 0}));
}

TEST_F(AiArena, OnlySameSideOrDeadFightersLeaveTheSteeringAlone) {
    Fighter e = frozen();
    Fighter other = frozen(kBrawler, {10, 0});
    player.pd->setEnabled(false); // what death and stun do to a controller
    // The list holds the enemy itself, one of its own side, a disabled controller and an empty
    // entry, and each must be skipped. The state still becomes attack, but direction and Cible
    // keep their old values and Distance is left at the starting bound.
    e.ai->ListJoueur = {e.bout, other.bout, player.bout, nullptr};
    e.pd->direction = {0.6f, 0.8f};
    e.ai->Cible = {1, 1};
    e.ai->StateIA = 0;
    e.ai->attaque();
    EXPECT_EQ(e.ai->StateIA, 1);
    EXPECT_EQ(e.pd->direction, (Vec2{0.6f, 0.8f}));
    EXPECT_EQ(e.ai->Cible, (Vec2{1, 1}));
    EXPECT_FLOAT_EQ(e.ai->Distance, EnnemyDirection::kTargetBound2);
}

TEST_F(AiArena, AFighterFarther1000AwayIsNoTarget) {
    Fighter e = frozen();
    place(*e.bout, {0, 2});
    place(*player.bout, {1000, 2}); // d2 = 10^6, the bound
    e.pd->direction = {0, 0};
    e.ai->attaque();
    EXPECT_EQ(e.pd->direction, (Vec2{0, 0}));
    place(*player.bout, {999, 2});
    e.ai->attaque();
    EXPECT_EQ(e.pd->direction, (Vec2{1, 0}));
}

// ---------------------------------------------------------------- throws

class Throws : public AiArena {
protected:
    Fighter e = frozen();

    void SetUp() override {
        place(*e.bout, {6, 2});
        place(*player.bout, {-6, 2});
        e.ai->ListArme = {bat.getComponent<arme>()};
        retake();
    }
    // The bat at the enemy's feet, free again as if it had come to rest, and taken.
    void retake() {
        place(bat, {5, 1});
        bat.setTag(tags::Arme);
        e.ai->directionArme();
        ASSERT_TRUE(e.pd->PosArme);
    }
};

// A weapon is thrown when the roll is at most chanceTrow: 35 throws on a roll of 35 and keeps hold
// on 36.
TEST_F(Throws, TheHeldWeaponsChanceAgainstARollOf0To99) {
    struct Case {
        int chanceTrow, roll;
        bool thrown;
    } cases[] = {
        {0, 0, true}, // one chance in a hundred
        {0, 1, false}, {35, 35, true}, {35, 36, false}, {98, 99, false}, {99, 99, true}, // always
    };
    arme& a = *bat.getComponent<arme>();
    for (const Case& c : cases) {
        if (!e.pd->PosArme)
            retake();
        a.chanceTrow = c.chanceTrow;
        // Has to come after retake() and directly before attaque(), which spends the prepared roll
        // as its next draw from the shared generator.
        nextRollIs(0, 100, c.roll);
        e.ai->attaque();
        EXPECT_EQ(!e.pd->PosArme, c.thrown) << c.chanceTrow << " against " << c.roll;
    }
}

TEST_F(Throws, AThrowFlingsTheWeaponAtTheTargetOnTheThrownLayer) {
    bat.getComponent<arme>()->chanceTrow = 99;
    e.ai->attaque();
    ASSERT_FALSE(e.pd->PosArme);
    arme& a = *bat.getComponent<arme>();
    EXPECT_FALSE(a.Equiped);
    EXPECT_EQ(a.Porteur.get(), e.pd) << "the thrower is remembered";
    EXPECT_EQ(bat.layer(), layers::EnemyShot);
    EXPECT_FALSE(e.pd->JointArme->enabled());
    EXPECT_FALSE(e.pd->JointArme->connectedBody());
    EXPECT_EQ(e.pd->direction2, (Vec2{-1, 0}));
    EXPECT_FLOAT_EQ(e.pd->speed, game::weaponHold::kSpeedAfterThrow);
    auto& body = *bat.getComponent<RigidBody>();
    EXPECT_FLOAT_EQ(body.mass(), 2);
    EXPECT_LT(body.velocity().x, -5) << "flung toward the player";

    sb.run(1);
    e.ai->TrowWeapon(); // nothing held: nothing happens
    EXPECT_EQ(bat.layer(), layers::EnemyShot);
}

TEST_F(Throws, AThrownFirearmCollidesAgain) {
    place(pistol, {5, 1});
    e.ai->ListArme = {pistol.getComponent<arme>()};
    // SetUp has already put the bat in the hand, so it is thrown first; the list then holds only
    // the pistol, and directionArme() takes that.
    e.ai->TrowWeapon();
    e.ai->directionArme();
    ASSERT_TRUE(e.pd->PosArme);
    ASSERT_FALSE(pistol.getComponent<Collider>()->enabled());
    e.ai->Arme = &bat; // the weapon sought last is not always the one in hand
    e.pd->direction2 = {-1, 0};
    e.ai->TrowWeapon();
    EXPECT_TRUE(pistol.getComponent<Collider>()->enabled());
}

TEST_F(Throws, TheThrowSoundIsFullWithin10AndFallsOffAs100OverD2) {
    struct Case {
        float dx, volume;
    } cases[] = {{0, 1}, {10, 1}, {20, 0.25f}, {40, 0.0625f}};
    for (const Case& c : cases) {
        if (!e.pd->PosArme)
            retake();
        // The camera's z of -10 does not count. At 10 away in the plane the volume is 100 / 100 =
        // 1, whereas counting z would give 100 / 200; at 20 away it is 100 / 400 = 0.25.
        camera.transform().setPosition(Vec3{6 + c.dx, 2, -10});
        e.pd->direction2 = {-1, 0};
        e.ai->TrowWeapon();
        const PlayedSound* s = lastOf(e.ai->JetArme);
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->volume, c.volume) << c.dx << " away";
        EXPECT_FLOAT_EQ(EnnemyDirection::throwVolume(c.dx * c.dx), c.volume);
    }
}

// ---------------------------------------------------------------- fight tick and attack

class Attack : public AiArena {
protected:
    Fighter e = frozen();

    void SetUp() override {
        place(*e.bout, {6, 2});
        place(bat, {-30, 0.2f});
        place(pistol, {-30, 0.2f});
        e.ai->StateIA = 1;
        e.ai->ChanceAttack = 1.5f; // every tick tries
        e.ai->PlayerDir = nullptr; // the cases place the goal themselves
    }
    // The jitter of the next attack attempt, then a goal placed so that the aim is `aim`
    // (|aim.x| above the jitter's reach, so that the jitter's side is aim.x's).
    void aimNextAttemptAt(Vec2 aim) {
        // Repeats the draws of the next attempt in their order: the chance, a coin, then the
        // sideways and upward jitter, each from -1 to 5. A change to the order or ranges in
        // FightSchema() has to be made here too. Nothing may draw from the generator between this
        // helper and that call.
        Peek p(sb.engine);
        p.r.range(0.0f, 1.0f);
        p.r.range(0, 2);
        const int i = p.r.range(-1, 6), j = p.r.range(-1, 6);
        const Vec2 jitter = EnnemyDirection::aimWithJitter({aim.x, 0}, i, j) - Vec2{aim.x, 0};
        // Takes the jitter off the aim beforehand. For aim (-3, 4) with i 4 and j 2 the jitter is
        // (-1, 0.5), so the goal is put at (4, 5.5), which is (-2, 3.5) from the enemy at (6, 2);
        // adding the jitter gives (-3, 4) again.
        e.ai->Position = Vec3{6 + aim.x - jitter.x, 2 + aim.y - jitter.y, 0};
    }
};

// Each step of jitter is a quarter unit. i moves the aim away from the enemy in x and j moves it
// up: (-3, 0) with 4 and 2 becomes (-3 - 1, 0 + 0.5). A value of -1 pulls back by 0.25, and x 0
// counts as the right side.
TEST_F(Attack, TheAimJitterErrsUpAndPastTheTargetOnEitherSide) {
    struct Case {
        Vec2 to;
        int i, j;
        Vec2 aim;
    } cases[] = {{{-3, 0}, 4, 2, {-4, 0.5f}},
                 {{3, 0}, 4, 2, {4, 0.5f}},
                 {{-3, 1}, -1, -1, {-2.75f, 0.75f}},
                 {{3, 1}, -1, 5, {2.75f, 2.25f}},
                 {{0, -2}, 5, 0, {1.25f, -2}}};
    for (const Case& c : cases)
        EXPECT_EQ(EnnemyDirection::aimWithJitter(c.to, c.i, c.j), c.aim)
            << c.to.x << "," << c.to.y << " i " << c.i << " j " << c.j;
}

// The aim (-3, 4) is 5 away, inside the reach of 6, and normalised gives (-0.6, 0.8). The attempt
// stores this in target, changes the speed, notes the life in actualHp, shows the arrow and
// schedules PunchState(), which later reads or undoes them.
TEST_F(Attack, AnAttemptWithinReachPreparesTheTelegraphedKick) {
    aimNextAttemptAt({-3, 4});
    e.ai->FightSchema();
    ASSERT_TRUE(e.ai->AttackPrep);
    EXPECT_NEAR(e.ai->Cible.x, -3, 1e-5f);
    EXPECT_NEAR(e.ai->Cible.y, 4, 1e-5f);
    EXPECT_NEAR(e.ai->target.x, -0.6f, 1e-5f);
    EXPECT_NEAR(e.ai->target.y, 0.8f, 1e-5f);
    EXPECT_EQ(e.pd->direction, e.ai->target);
    EXPECT_FLOAT_EQ(e.pd->speed, EnnemyDirection::kPrepSpeed);
    EXPECT_FLOAT_EQ(e.ai->actualHp, e.life->MaxHp);
    ASSERT_TRUE(e.ai->flecheDir->activeSelf());
    // The arrow's tip is its up axis: turned to the aim.
    const float expected = std::atan2(0.8f, -0.6f) * 180 / 3.14159265f - 90;
    // atan2 gives about 126.87 degrees from +x; the arrow points along +y when unturned, so 90
    // comes off and about 36.87 is left.
    EXPECT_NEAR(e.ai->flecheDir->transform().rotation(), expected, 1e-3f);
    EXPECT_TRUE(e.ai->isInvoking("PunchState"));

    const int roll = e.ai->IntState;
    e.ai->FightSchema();
    e.ai->ChangeStateAi();
    EXPECT_EQ(e.ai->IntState, roll) << "both schedules wait while the attack is prepared";
}

TEST_F(Attack, ATargetExactly6AwayIsNotAttacked) {
    aimNextAttemptAt({-6, 0});
    e.ai->FightSchema();
    EXPECT_FALSE(e.ai->AttackPrep);
    EXPECT_EQ(e.pd->direction, (Vec2{-1, 0})) << "but it is steered at";
    aimNextAttemptAt({-5.9f, 0});
    e.ai->FightSchema();
    EXPECT_TRUE(e.ai->AttackPrep);
}

TEST_F(Attack, AFightTickAimsAtWhereTheTargetIsNow) {
    e.ai->ChanceAttack = 0; // no attempt: only the steering
    e.ai->PlayerDir = player.pd;
    // The stale goal is to the right and the player to the left, so a direction of (-1, 0) can
    // only come from a refreshed Position. The refresh needs state 1 and an enabled target
    // controller, as the two checks after it show.
    e.ai->Position = Vec3{20, 2, 0}; // where the last state change saw it
    place(*player.bout, {-10, 2});
    e.ai->FightSchema();
    EXPECT_EQ(e.ai->Position, (Vec3{-10, 2, 0}));
    EXPECT_EQ(e.pd->direction, (Vec2{-1, 0}));

    // Not in the attack state, or with a target gone, the goal stays.
    e.ai->StateIA = 0;
    place(*player.bout, {-12, 2});
    e.ai->FightSchema();
    EXPECT_EQ(e.ai->Position, (Vec3{-10, 2, 0}));
    e.ai->StateIA = 1;
    player.pd->setEnabled(false);
    e.ai->FightSchema();
    EXPECT_EQ(e.ai->Position, (Vec3{-10, 2, 0}));
}

TEST_F(Attack, ALyingEnemyKicksItselfUpTowardItsGoal) {
    struct Case {
        const char* what;
        float lean;
        int state;
        bool stunned;
        bool kicks;
    } cases[] = {{"upright", 0, 1, false, false},      {"walking lean", 35, 1, false, false},
                 {"on its back", 100, 1, false, true}, {"on its face", -70, 0, false, true},
                 {"crouching", 100, 3, false, false},  {"stunned", 100, 1, true, false}};
    for (const Case& c : cases) {
        // No steps are run here, so the controller does not end the kick and each case has to
        // clear the last one's.
        e.pd->Kick = false;
        e.pd->Kick1->setActive(false);
        e.pd->Kick2->setActive(false);
        e.pd->rb2->setVelocity({}); // the last case's kick pushed it
        e.bout->transform().setRotation(c.lean);
        e.ai->StateIA = c.state;
        e.ai->ChanceAttack = 0;
        e.ai->Position = Vec3{-6, 2, 0};
        e.life->stun = c.stunned;
        e.ai->FightSchema();
        EXPECT_EQ(e.pd->Kick, c.kicks) << c.what;
        if (c.kicks) {
            EXPECT_EQ(e.pd->direction2, (Vec2{-0.6f, -0.8f})) << c.what << ": down, toward it";
            EXPECT_FALSE(e.ai->AttackPrep) << c.what << ": at once, not telegraphed";
        }
    }
    e.life->stun = false;
}

TEST_F(Attack, AnEnemyThatMakesNoHeadwayTowardAFarGoalDashesOn) {
    e.ai->ChanceAttack = 0;
    e.ai->Position = Vec3{-14, 2, 0}; // 20 away
    e.ai->FightSchema();              // the first tick only notes where it is
    // The first tick above has only stored the position. The next kStuckTicks - 1 ticks without
    // movement stay quiet, and the one after them kicks up and toward the goal, along (-0.8, 0.6).
    for (int tick = 1; tick < EnnemyDirection::kStuckTicks; ++tick) {
        e.ai->FightSchema();
        EXPECT_FALSE(e.pd->Kick) << tick;
    }
    e.ai->FightSchema();
    ASSERT_TRUE(e.pd->Kick);
    EXPECT_EQ(e.pd->direction2, (Vec2{-0.8f, 0.6f}));

    // Moving on, or with the goal within reach, there is nothing to get out of.
    e.pd->Kick = false;
    e.pd->Kick1->setActive(false);
    // Each pass moves the enemy half a unit before the tick, so although three times the waiting
    // period goes by, the count of ticks without headway does not build up.
    for (int tick = 0; tick < 3 * EnnemyDirection::kStuckTicks; ++tick) {
        place(*e.bout, {6 - 0.5f * static_cast<float>(tick + 1), 2});
        e.ai->FightSchema();
    }
    EXPECT_FALSE(e.pd->Kick) << "half a unit a tick is headway";
    e.ai->Position = Vec3{0, 2, 0};
    for (int tick = 0; tick < 3 * EnnemyDirection::kStuckTicks; ++tick)
        e.ai->FightSchema();
    EXPECT_FALSE(e.pd->Kick) << "within reach the attack takes over";
}

TEST_F(Attack, JumpingAttemptsOnlyRaiseTheHand) {
    e.ai->StateIA = 4;
    e.ai->FightSchema();
    EXPECT_EQ(e.pd->direction, (Vec2{0, 0.8f}));
    EXPECT_FALSE(e.ai->AttackPrep);
}

TEST_F(Attack, AStunnedEnemyNeitherShootsNorPreparesButKeepsAimingAtItsWeapon) {
    place(pistol, {5, 1});
    e.ai->ListArme = {pistol.getComponent<arme>()};
    e.ai->directionArme();
    ASSERT_TRUE(e.pd->PosArme);
    arme& gun = *pistol.getComponent<arme>();
    e.ai->StateIA = 1;
    e.life->stun = true;
    // At 5 away the goal is inside the kick's reach of 6 and beyond the gun's minimum of 2, so
    // without the stun both could happen.
    aimNextAttemptAt({-5, 0});
    gun.Shoot = false;
    e.ai->FightSchema();
    EXPECT_FALSE(e.ai->AttackPrep);
    EXPECT_FALSE(gun.Shoot);

    place(bat, {-10, 2});
    // The list now holds only the bat, level with the enemy, so steering at the weapon gives
    // exactly (-1, 0). The pistol is thrown to leave the hand free, as a holder goes for a target
    // instead.
    e.ai->ListArme = {bat.getComponent<arme>()};
    e.ai->TrowWeapon();
    e.ai->StateIA = 5;
    e.pd->direction = {0, 0};
    e.ai->FightSchema();
    EXPECT_EQ(e.pd->direction, (Vec2{-1, 0}));
}

TEST_F(Attack, AHeldFirearmFiresInAnAttemptOnlyBeyond2) {
    place(pistol, {5, 1});
    e.ai->ListArme = {pistol.getComponent<arme>()};
    e.ai->directionArme();
    ASSERT_TRUE(e.pd->PosArme);
    arme& gun = *pistol.getComponent<arme>();
    struct Case {
        Vec2 aim;
        bool fires;
    } cases[] = {{{-2, 0}, false}, {{-2.1f, 0}, true}, {{-20, 0}, true}};
    for (const Case& c : cases) {
        e.ai->StateIA = 1;
        // The case at 2 away is also within kicking reach and leaves an attack prepared, which
        // would make the next tick do nothing. The flags are therefore cleared first, and the aim
        // is set last because it depends on the generator's present state.
        e.ai->AttackPrep = false;
        gun.Shoot = false;
        aimNextAttemptAt(c.aim);
        e.ai->FightSchema();
        EXPECT_EQ(gun.Shoot, c.fires) << c.aim.x;
    }
    // Thrown, it is no longer fired from afar.
    e.ai->AttackPrep = false;
    e.pd->direction2 = {-1, 0};
    e.ai->TrowWeapon();
    gun.Shoot = false;
    aimNextAttemptAt({-20, 0});
    e.ai->FightSchema();
    EXPECT_FALSE(gun.Shoot);
}

// With no bullet in the scene nothing would leave: the shot is asked for and the hand is
// left on the attack's own aim.
TEST_F(AiArena, AGunWithNothingToFireIsNotAimed) {
    Fighter e = frozen("templates/enemies/04-gunner.json", {2, 0});
    sb.run(40);
    ASSERT_TRUE(e.pd->PosArme);
    e.ai->PlayerDir = player.pd;
    e.ai->attaque();
    e.ai->ChanceAttack = 1.5f;
    e.ai->FightSchema();
    EXPECT_TRUE(e.pd->JointArme->object().getComponent<arme>()->Shoot);
    EXPECT_EQ(e.pd->direction, e.ai->Cible.normalized()); // the attack's own aim
}

// The gun hangs from the hand well above the torso; a standing fighter 8 to 12 away is hit
// by the shot at it, from either side and with any jitter, not passed over.
TEST_F(AiArena, AShotFromTheHandHitsAStandingFighter) {
    SceneObject* round = sb.content->findTemplate("templates/bullets/bullet.json");
    ASSERT_TRUE(round);
    for (int i = 0; i < 4; ++i)
        sb.scene().instantiate(*round, Vec3{0, -40, 0}, 0);
    struct Case {
        float x;
        bool attempt; // an attack attempt (with its jitter) or a quiet tick
    } cases[] = {{2, true}, {6, false}, {-14, true}, {-18, false}};
    for (const Case& c : cases) {
        Fighter e = frozen("templates/enemies/04-gunner.json", {c.x, 0});
        sb.run(40); // stands up, the pistol in hand
        ASSERT_TRUE(e.pd->PosArme) << c.x;
        e.ai->PlayerDir = player.pd;
        e.ai->attaque();
        // The chance roll lies between 0 and 1: 1.5 makes the tick an attempt and -1 does not,
        // which leaves the shot to the coin.
        e.ai->ChanceAttack = c.attempt ? 1.5f : -1;
        // The quiet tick's coin for a shot, drawn after its chance.
        for (Peek p(sb.engine); !c.attempt; p = Peek(sb.engine)) {
            // Reads ahead on a copy until the draw after the chance roll gives 1. On a miss the
            // real generator moves on by one raw number and a fresh copy is taken. For an attempt
            // the loop's condition is false at once and nothing is drawn.
            p.r.range(0.0f, 1.0f);
            if (p.r.range(0, 2) == 1)
                break;
            sb.engine.random().nextU32();
        }
        const float before = player.life->MaxHp;
        e.ai->FightSchema();
        sb.run(40);
        EXPECT_LT(player.life->MaxHp, before) << c.x;
        e.root->setActive(false);
        place(*player.bout, {-6, 1.1f});
        sb.run(40);
    }
}

struct PunchCase {
    const char* what;
    float hurt;
    bool big, stunned;
    bool kicks;
};

class Punch : public Attack, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(Punch, KicksOrCancelsAfterThePreparation) {
    const PunchCase& c = GetParam();
    e.pd->PowerKick = 7;
    aimNextAttemptAt({-3, 4});
    e.ai->FightSchema();
    ASSERT_TRUE(e.ai->AttackPrep);
    e.ai->cancelInvoke("PunchState");
    e.ai->BigUnit = c.big;
    // PunchState() compares the life with the actualHp saved when the preparation began. A loss
    // cancels the kick unless BigUnit is set; a stun or death cancels it for a giant too.
    e.life->MaxHp -= c.hurt;
    e.life->stun = c.stunned;
    const std::size_t sounds = audio.totalPlayed();

    e.ai->PunchState();

    // Kicked or cancelled, the preparation has to be wound up the same way: flag off, arrow
    // hidden, normal speed back. Leaving the flag up would keep both schedules waiting.
    EXPECT_FALSE(e.ai->AttackPrep) << c.what;
    EXPECT_FALSE(e.ai->flecheDir->activeSelf()) << c.what;
    EXPECT_FLOAT_EQ(e.pd->speed, e.ai->speed) << c.what << ": the normal speed is back";
    EXPECT_EQ(e.pd->Kick, c.kicks) << c.what;
    EXPECT_EQ(e.pd->Kick1->activeSelf(), c.kicks) << c.what;
    EXPECT_EQ(e.pd->Kick2->activeSelf(), c.kicks) << c.what;
    EXPECT_EQ(audio.totalPlayed() - sounds, c.kicks ? 1u : 0u) << c.what;
    // A kick switches these scripts off and the controller turns them on again when it ends, so a
    // cancelled attack must leave them enabled.
    EXPECT_EQ(e.pd->corpsScript1->enabled(), !c.kicks) << c.what;
    EXPECT_EQ(e.pd->piedScript2->enabled(), !c.kicks) << c.what;
    if (c.kicks) {
        EXPECT_EQ(e.pd->KickTime, EnnemyDirection::kKickSteps);
        EXPECT_EQ(e.pd->CooldownKick, e.ai->ReposFactor);
        EXPECT_EQ(e.pd->direction2, e.ai->target);
        EXPECT_NEAR(e.pd->DirFrappe.x, -0.6f * 7, 1e-5f);
        EXPECT_NEAR(e.pd->DirFrappe.y, 0.8f * 7, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Punch,
    ::testing::Values(PunchCase{"unhurt", 0, false, false, true},
                      PunchCase{"hurt while preparing", 5, false, false, false},
                      PunchCase{"a giant hurt while preparing", 5, true, false, true},
                      PunchCase{"a giant hurt and stunned", 5, true, true, false},
                      PunchCase{"dead", 200, true, false, false}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in these names and needs them to
        // differ, so the text of a new entry should be unique and hold nothing but those and
        // spaces.
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

// The volumes fit 100 / (d2 - 100), held at 1: 300 gives 100 / 200 = 0.5 and 500 gives 100 / 400 =
// 0.25. At 100 that formula would divide by zero and below it turn negative, so the near cases
// need full volume as a rule of their own.
TEST_F(Attack, TheDashSoundIsFullWithinAbout14AndFallsOffBeyond) {
    struct Case {
        float d2, volume;
    } cases[] = {{0, 1}, {100, 1}, {150, 1}, {200, 1}, {300, 0.5f}, {500, 0.25f}};
    for (const Case& c : cases) {
        e.ai->AttackPrep = true;
        e.ai->actualHp = e.life->MaxHp;
        e.pd->Kick = false;
        camera.transform().setPosition(Vec3{6 + std::sqrt(c.d2), 2, -10});
        e.ai->PunchState();
        const PlayedSound* s = lastOf(e.ai->Dash);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->volume, c.volume, 1e-5f) << c.d2;
    }
}

TEST_F(Attack, ThePreparedKickRunsOnItsScheduleAndTheControllerEndsIt) {
    aimNextAttemptAt({-3, 0});
    e.ai->FightSchema();
    ASSERT_TRUE(e.ai->AttackPrep);
    // A step is 0.02 seconds. At difficulty 0 the delay is 1 second, so this runs 50 steps and one
    // more; the quotient is rounded because float division need not be exact. FightSchema()
    // schedules this one call itself, though the repeating schedules are stopped.
    sb.run(static_cast<int>(std::lround(e.ai->DelayAttack / 0.02f)) + 1);
    EXPECT_FALSE(e.ai->AttackPrep);
    EXPECT_TRUE(e.pd->Kick);
    sb.run(EnnemyDirection::kKickSteps);
    EXPECT_FALSE(e.pd->Kick);
    EXPECT_TRUE(e.pd->corpsScript1->enabled());
    EXPECT_TRUE(e.pd->piedScript1->enabled());
}

} // namespace
} // namespace ai_test
