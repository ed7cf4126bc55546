// How the fighter feels in the sandbox, headless with a fixed seed: it stands still on its
// feet, leaning and resting weapons do not drain it, it walks over steps and slopes, its
// landing dust stays a puff, the camera keeps it in view and its bars read right. The
// scenarios are shared with `fighter_tuning feel`, which prints the same figures.
#include "Feel.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Contact.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/fighter/Pied.h"
#include "game/fighter/PlayerDirection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using testing_support::Sandbox;

TEST(FighterFeel, StandsStillOnItsFeet) {
    const feel::Idle i = feel::idle(10);
    EXPECT_GE(i.nearGround, 0.9f) << "a foot corner within 0.05 of the ground";
    EXPECT_LT(i.boutHigh - i.boutLow, 0.1f) << "the lower torso does not bob";
    EXPECT_TRUE(i.upright);
}

TEST(FighterFeel, LeaningAndRestingWeaponsDoNotDrainAFighter) {
    // Face to face, both pushing, for 10 s; from other distances apart a hand driven into
    // the other's head now and then still lands a punch.
    feel::Losses l = feel::lean(10, true);
    EXPECT_LE(l.player, 10);
    EXPECT_LE(l.enemy, 10);
    EXPECT_GE(feel::leans(10, 10).within, 8) << "of 10 starts both within 10";

    float first = 0;
    l = feel::batAgainstEnemy(10, 1, first);
    EXPECT_LE(l.enemy, 0.5f) << "nothing after the bat came to rest (first second: " << first
                             << ")";

    l = feel::walkOverBat(6);
    EXPECT_LE(l.player, 2);
    EXPECT_GT(l.reached, 9) << "walked over the bat";
}

TEST(FighterFeel, AKickFightIsWonAndLostByKicks) {
    // Kicks land on the torso and the head, feet take no damage, bumps are no blows: the
    // winner of a kick fight loses more to the loser's kicks than to bodies. One fight is
    // chaotic; summed over twenty starts the kicks weigh most. Fight by fight it goes either
    // way about evenly (bodies weighed less in 22 and in 19 of 40 starts, `fighter_tuning
    // fights 40`), so only a clear minority of such fights says something is wrong.
    const feel::FightTally t = feel::kickFights(20);
    EXPECT_LT(t.byContact, t.byKicks);
    EXPECT_GE(t.contactLess, 5) << "of 20 fights";
}

TEST(FighterFeel, WalksOverStepsAndSlopesBothWays) {
    // The walk is chaotic: from one start it says little, so from six.
    for (float h : {0.4f, 0.5f})
        for (float from : {-7.0f, -7.5f, -8.0f, -8.5f, -9.0f, -9.5f}) {
            const feel::Crossing c = feel::stepFrom(h, from);
            EXPECT_TRUE(c.there && c.back) << "step " << h << " from " << from;
            EXPECT_LT(c.stall, 3) << "step " << h << " from " << from;
        }
    for (float a : {16.0f, 30.0f}) {
        const feel::Crossing c = feel::slope(a);
        EXPECT_TRUE(c.there && c.back) << "slope " << a;
        EXPECT_LT(c.stall, 3) << "slope " << a;
    }
    for (float side : {1.0f, -1.0f}) {
        const feel::Walk w = feel::flatWalk(side);
        EXPECT_GE(w.speed, 1.8f) << "side " << side;
        EXPECT_GE(w.legChanges, 4) << "the legs swing, side " << side;
    }
}

TEST(FighterFeel, LandingDustStaysAPuff) {
    const feel::Dust bat = feel::standOnBat(10);
    EXPECT_LE(bat.largest, game::Pied::kLargestDust);
    const feel::Dust drop = feel::hardLanding(10);
    EXPECT_GE(drop.puffs, 1);
    EXPECT_FLOAT_EQ(drop.largest, game::Pied::kLargestDust) << "a hard landing: a big puff";
}

TEST(FighterFeel, LandingDustGrowsWithTheApproachSpeedUpToItsLargest) {
    struct Case {
        const char* what;
        float speed; // into the ground as the contact began
        float size;  // start size shown, 0: no dust
    } cases[] = {
        {"at 3 (s = 9) no dust", 3, 0},
        {"just above 3", 3.1f, 3.1f * 3.1f / 30},
        {"at 4", 4, 16.0f / 30},
        {"at 6 capped", 6, game::Pied::kLargestDust},
        {"at 60 capped", 60, game::Pied::kLargestDust},
    };
    for (const Case& c : cases) {
        Sandbox s;
        s.run(60);
        SceneObject& dust = s.object("Perso/Poussiere");
        dust.setActive(false);
        auto* ps = dust.getComponent<ParticleSystem>();
        ps->startSize = 0;
        Contact contact;
        contact.otherObject = &s.object("Sol");
        contact.relativeVelocity = {0, -c.speed};
        contact.pointCount = 1;
        s.object("Perso/bout/Pied1").getComponent<game::Pied>()->onContactBegin(contact);
        EXPECT_EQ(dust.activeSelf(), c.size > 0) << c.what;
        EXPECT_NEAR(ps->startSize, c.size, 1e-4f) << c.what;
        if (c.size > 0) {
            EXPECT_FLOAT_EQ(ps->velocityOverLifetime.y, 0.5f * c.speed) << c.what;
        }
    }
}

TEST(FighterFeel, TheCameraKeepsTheFighterInViewAndComesBack) {
    for (bool firearm : {false, true})
        for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2520, 1080}}) {
            const feel::View v = feel::camera(w, h, firearm);
            EXPECT_TRUE(v.inView) << w << "x" << h << (firearm ? " firearm" : "");
            EXPECT_LE(v.back, 1) << w << "x" << h << (firearm ? " firearm" : "");
        }
}

TEST(FighterFeel, HealthBarHangsLevelAboveAFighterThatIsDown) {
    const feel::Bars b = feel::barsWhenDown();
    EXPECT_LT(b.worstTilt, 1);
    EXPECT_LT(b.worstOffset, 0.05f);
}

TEST(FighterFeel, AFullManaBarReadsFullAndClearsTheFrameRateCorner) {
    // The frame-rate text takes a strip about 30 pixels high along the top-left corner.
    for (auto [w, h] :
         {std::pair{640, 360}, std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2520, 1080}}) {
        Sandbox s;
        NullBackend backend(w, h);
        RenderSystem render(s.engine, backend);
        auto& pd = *s.object("Perso/bout").getComponent<game::PlayerDirection>();
        pd.ManaPoint = 3;
        pd.recupState();
        s.run(2);
        const SpriteRenderer& tint =
            *s.object("Main Camera/HUD/Mana/ManaBar/ManaColor").getComponent<SpriteRenderer>();
        const SpriteRenderer& fill =
            *s.object("Main Camera/HUD/Mana/ManaBar/Plein").getComponent<SpriteRenderer>();
        EXPECT_FLOAT_EQ(tint.color.a, 0) << "the tint is clear at full mana";
        EXPECT_TRUE(fill.enabled());
        EXPECT_GE(fill.color.a, 0.8f) << "the mana itself shows";

        const Camera& cam = *Camera::main(s.scene());
        SceneObject& back = s.object("Main Camera/HUD/Mana/Fond");
        const Vec3 top =
            back.transform().position() + Vec3{0, 0.35f * back.transform().lossyScale().y, 0};
        const float fromTop = static_cast<float>(h) - cam.worldToScreenPoint(top).y;
        EXPECT_GT(fromTop, 32) << w << "x" << h;
    }
}
