// The flickering light: its period, and the bounds of its size and opacity.
#include "CombatScene.h"

#include "game/objects/LightVar.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using namespace combat_test;

TEST(LightVar, FlickersEveryPeriodWithinItsSizeAndOpacityBounds) {
    CombatScene s;
    SceneObject& o = s.scene().createObject("Lueur");
    o.transform().setLocalScale({1, 1, 0.5f});
    auto& sprite = o.addComponent<SpriteRenderer>();
    sprite.color = {1, 0.9f, 0.5f, 0.4f};
    auto& light = o.addComponent<game::LightVar>();
    light.size = 3;
    light.sizeChange = 0.5f;
    light.intensity = 0.4f;
    light.time = 0.1f; // five steps of 0.02 s
    s.step(4);
    EXPECT_EQ(light.image.get(), &sprite);
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 1); // not yet
    s.step(2);
    ASSERT_NE(o.transform().localScale().x, 1); // the first flicker, a period after start

    float lo = 10, hi = -10;
    int changes = 0;
    float last = o.transform().localScale().x;
    for (int i = 0; i < 1000; ++i) {
        s.step(1);
        const Vec3 scale = o.transform().localScale();
        if (scale.x != last)
            ++changes;
        last = scale.x;
        const float d = scale.x - 3;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        ASSERT_FLOAT_EQ(scale.y, scale.x);
        ASSERT_FLOAT_EQ(scale.z, 0.5f); // depth left alone
        ASSERT_NEAR(sprite.color.a, d / 5 + 0.4f, 1e-5f);
        ASSERT_FLOAT_EQ(sprite.color.r, 1); // only the opacity changes
        ASSERT_FLOAT_EQ(sprite.color.g, 0.9f);
    }
    // Scale 2.5..3.5, opacity 0.3..0.5, reached nearly to the ends over 200 flickers.
    EXPECT_GE(lo, -0.5f);
    EXPECT_LE(hi, 0.5f);
    EXPECT_LT(lo, -0.45f);
    EXPECT_GT(hi, 0.45f);
    EXPECT_GE(changes, 190);
    EXPECT_LE(changes, 201);
}
