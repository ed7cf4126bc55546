// The health bar's timeline: shown on a change, hidden after a while without one, and the
// line of a dead fighter hidden.
#include "CombatScene.h"

#include "engine/render/LineRenderer.h"
#include "game/combat/HpBarre.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace combat_test;

namespace {

struct BarScene : CombatScene {
    Fighter fighter{*this, "Perso", true};
    SceneObject& barObject = scene().createObject("Barre", fighter.bout);
    LineRenderer& line = barObject.addComponent<LineRenderer>();
    game::HpBarre& bar = barObject.addComponent<game::HpBarre>();
    BarScene() {
        line.points = {{-1.5f, 0, 0}, {1.5f, 0, 0}};
        bar.PlayerHp = *fighter.life;
        bar.LineHp = line;
        build();
    }
    // Runs to the next check, 0.2 s later.
    void check() { step(10); }
};

} // namespace

TEST(HpBarre, ShowsOnChangeAndHidesAfterAWhile) {
    BarScene s;
    EXPECT_FLOAT_EQ(s.bar.HpMax, 120);
    EXPECT_FLOAT_EQ(s.bar.ratioHP, 40);
    s.check(); // first check: shows the full bar
    EXPECT_TRUE(s.barObject.activeSelf());
    EXPECT_NEAR(s.line.points[1].x, 1.5f, 1e-5f);
    for (int i = 2; i <= 4; ++i) {
        s.check();
        EXPECT_TRUE(s.barObject.activeSelf()) << "check " << i;
    }
    s.check(); // fifth check, 1 s: hides
    EXPECT_FALSE(s.barObject.activeSelf());
    s.check();
    EXPECT_FALSE(s.barObject.activeSelf()) << "stays hidden while nothing changes";

    s.fighter.life->MaxHp = 60; // a hit: shows at once and arms 25 checks
    s.check();
    EXPECT_TRUE(s.barObject.activeSelf());
    EXPECT_NEAR(s.line.points[1].x, 60.0f / 40 - 1.5f, 1e-5f);
    EXPECT_EQ(s.bar.reapar, 25);
    for (int i = 0; i < 10; ++i)
        s.check();
    s.fighter.life->MaxHp = 40; // inside the window: shown, not re-armed
    s.check();
    EXPECT_EQ(s.bar.reapar, 14);
    EXPECT_NEAR(s.line.points[1].x, 40.0f / 40 - 1.5f, 1e-5f);
    for (int i = 0; i < 13; ++i) {
        s.check();
        EXPECT_TRUE(s.barObject.activeSelf()) << i;
    }
    s.check(); // the first check without a change after the window
    EXPECT_FALSE(s.barObject.activeSelf());
}

TEST(HpBarre, DeadFighterHidesTheLine) {
    BarScene s;
    s.check();
    s.fighter.life->MaxHp = -10;
    s.check();
    EXPECT_TRUE(s.barObject.activeSelf());
    EXPECT_FALSE(s.line.enabled());
    s.fighter.life->MaxHp = 0; // 0 is alive: the line shows, empty
    s.check();
    EXPECT_TRUE(s.line.enabled());
    EXPECT_NEAR(s.line.points[1].x, -1.5f, 1e-5f);
}
