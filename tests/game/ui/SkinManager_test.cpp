// Skin selection: the mask of available skins tints exactly its tiles, touching one selects
// it and dresses the stickman, locked and already selected tiles ignore touches, drags
// scroll between the limits, and the chosen skin is worn by the player in the play scene.
#include "MenuScene.h"

#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Names.h"
#include "game/combat/UnitLife.h"
#include "game/ui/SkinDetail.h"
#include "game/ui/SkinManager.h"
#include "game/ui/skinJoueur.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace game;
using ui_test::MenuScene;

namespace {
const Color kLockedLook{0.3f, 0.3f, 0.34f, 1};

SkinManager& managerOf(MenuScene& m) {
    return *m.scene().findObjectOfType<SkinManager>(true);
}
Color tint(SceneObject& tile) {
    return tile.getComponent<SpriteRenderer>()->color;
}
// The skins whose sprites on the preview (or player) are drawn.
std::vector<int> worn(MenuScene& m) {
    std::vector<skinJoueur*> sprites;
    m.scene().findObjectsOfType(sprites);
    std::vector<int> out;
    for (skinJoueur* s : sprites)
        if (s->object().getComponent<SpriteRenderer>()->enabled() &&
            std::find(out.begin(), out.end(), s->Number) == out.end())
            out.push_back(s->Number);
    return out;
}
// The menu on its skin page, with the mask set before the panel's first tinting.
void skinPage(MenuScene& m, int mask) {
    m.start();
    m.frames(1);
    managerOf(m).SkinNumber = mask;
    m.press("Skins");
    m.frames(15);
}
} // namespace

TEST(SkinManager, TheMaskTintsExactlyItsTiles) {
    struct Case {
        int mask;
        std::vector<int> available;
    };
    const Case cases[] = {{0, {}}, {5, {0, 2}}, {1023, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {2, {1}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mask);
        MenuScene m;
        skinPage(m, k.mask);
        SkinManager& s = managerOf(m);
        for (auto& tile : s.Image) {
            const int n = tile->getComponent<SkinDetail>()->Number;
            const bool on =
                std::find(k.available.begin(), k.available.end(), n) != k.available.end();
            EXPECT_EQ(tint(*tile), on ? s.colorAvailibleSkin : kLockedLook) << "tile " << n;
        }
    }
}

TEST(SkinManager, TouchingATileSelectsItAndDressesTheStickman) {
    MenuScene m;
    skinPage(m, 5); // skins 0 and 2
    SkinManager& s = managerOf(m);
    EXPECT_EQ(worn(m), std::vector<int>{}); // skin 0 has no sprites of its own
    m.tap(*s.Image[2]);
    EXPECT_EQ(s.skinSelection, 2);
    EXPECT_EQ(tint(*s.Image[2]), s.colorSelectionSkin);
    EXPECT_EQ(worn(m), std::vector<int>{2});
    // A locked tile ignores the touch.
    m.tap(*s.Image[1]);
    EXPECT_EQ(s.skinSelection, 2);
    EXPECT_EQ(tint(*s.Image[1]), kLockedLook);
    // The selected one again changes nothing.
    m.tap(*s.Image[2]);
    EXPECT_EQ(s.skinSelection, 2);
    EXPECT_EQ(tint(*s.Image[2]), s.colorSelectionSkin);
    // Another: the previous one is available again.
    m.tap(*s.Image[0]);
    EXPECT_EQ(s.skinSelection, 0);
    EXPECT_EQ(tint(*s.Image[2]), s.colorAvailibleSkin);
    EXPECT_EQ(worn(m), std::vector<int>{});
}

TEST(SkinManager, NoSkinAvailableKeepsTheSceneObjectsSelection) {
    MenuScene m;
    m.start();
    m.frames(1);
    managerOf(m).SkinNumber = 0;
    managerOf(m).skinSelection = 3;
    m.press("Skins");
    m.frames(15);
    m.tap(*managerOf(m).Image[4]);
    EXPECT_EQ(managerOf(m).skinSelection, 3);
    EXPECT_EQ(worn(m), std::vector<int>{3});
}

TEST(SkinManager, DragsScrollOnlyWithinTheLimits) {
    MenuScene m;
    skinPage(m, 1023);
    SkinManager& s = managerOf(m);
    Transform& panel = s.SkinPanel->transform();
    auto drag = [&](float dx, int frames) {
        m.input->fingerDown(3, {640, 100});
        m.frames(1);
        for (int i = 1; i <= frames; ++i) {
            m.input->fingerMove(3, {640 + dx * static_cast<float>(i), 100});
            m.frames(1);
        }
        m.input->fingerUp(3, {640 + dx * static_cast<float>(frames), 100});
        m.frames(1);
    };
    drag(-2, 10);
    const float moved = panel.localPosition().x;
    EXPECT_NEAR(moved, -10 * 0.02f * s.speedDefil, 1e-3f); // by direction only, not distance
    drag(-40, 200);
    EXPECT_LT(panel.localPosition().x, s.LimitPanelDistance);
    EXPECT_GT(panel.localPosition().x, s.LimitPanelDistance - 0.02f * s.speedDefil - 1e-3f);
    drag(3, 300);
    EXPECT_GT(panel.localPosition().x, 0);
    EXPECT_LT(panel.localPosition().x, 0.02f * s.speedDefil + 1e-3f);
}

TEST(SkinManager, TheChosenSkinIsWornInThePlaySceneAndShownOnReturn) {
    MenuScene m;
    skinPage(m, 1023);
    m.tap(*managerOf(m).Image[7]);
    m.press("Return");
    m.playLevel(1);
    m.frames(20);
    ASSERT_EQ(m.f.engine.activeScene(), 1);
    EXPECT_EQ(worn(m), std::vector<int>{7});
    // Each worn sprite sits on the player's own parts.
    std::vector<skinJoueur*> sprites;
    m.scene().findObjectsOfType(sprites);
    for (skinJoueur* s : sprites)
        EXPECT_NE(s->object().getComponentInParent<UnitLife>(), nullptr);
    m.press("Pause");
    m.press("Return Menu");
    m.frames(2);
    m.press("Skins");
    m.frames(15);
    EXPECT_EQ(managerOf(m).skinSelection, 7);
    EXPECT_EQ(tint(*managerOf(m).Image[7]), managerOf(m).colorSelectionSkin);
    EXPECT_EQ(worn(m), std::vector<int>{7});
}
