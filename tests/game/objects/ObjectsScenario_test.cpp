// Scripted runs of the showcase scene with the real fighter, at the executable's headless
// frame rate (so `--input` replays them the same): the player rides the shuttling platform
// across the pit for a whole cycle and walks on it; the player is caught by the fixed grab
// point, swings, kicks to let go and is flung along the stick.
#include "Sandbox.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/render/LineRenderer.h"
#include "game/fighter/PlayerDirection.h"
#include "game/objects/MoviblePhysic.h"
#include "game/objects/grab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;
using testing_support::Sandbox;

namespace {

void play(Sandbox& s, InputScript& script, const char* file) {
    std::string error;
    ASSERT_TRUE(
        script.load(std::string(RB_CONTENT_DIR) + "/../tests/game/objects/inputs/" + file, error))
        << error;
    s.input->addSource(script);
}

// Runs one frame at a time and calls `each` once per new physics step.
template <class F> void runSteps(Sandbox& s, std::int64_t frames, F&& each) {
    std::int64_t last = s.engine.time().fixedStepCount;
    for (std::int64_t f = 0; f < frames; ++f) {
        s.engine.runFrame(1.0f / 60);
        const std::int64_t step = s.engine.time().fixedStepCount;
        if (step != last)
            each(step);
        last = step;
    }
}

} // namespace

TEST(ObjectsScenario, RidesTheShuttlingPlatformAcrossThePitForAFullCycleAndWalksOnIt) {
    Sandbox s("objects", 1);
    InputScript script;
    play(s, script, "ride-platform.jsonl");
    SceneObject& bout = s.object("Perso/bout");
    SceneObject& platform = s.object("Plateforme Mobile");
    auto& shuttle = *platform.getComponent<game::MoviblePhysic>();

    // The cycle: 160 steps out, 160 back, a pause of 50; the third one leaves home at 1111
    // (walking at the fighter's pace, about 2.3 units a second, the stickman reaches the
    // pit's edge during the second).
    constexpr std::int64_t kLeaves = 1111, kCycle = 370;
    constexpr std::size_t kWalkFrom = kLeaves + kCycle, kWalkTo = kWalkFrom + 75;
    struct Sample {
        float x, y, offset;
    };
    std::vector<Sample> at(2400);
    float farthest = 0, platformMin = 100, platformMax = -100;
    int offPlatform = 0;
    runSteps(s, script.length(), [&](std::int64_t step) {
        const Vec3 b = bout.transform().position(), p = platform.transform().position();
        at[static_cast<std::size_t>(step)] = {b.x, b.y, b.x - p.x};
        if (step == kLeaves) {
            EXPECT_EQ(shuttle.state, 1);
        }
        if (step >= kLeaves && step < kLeaves + kCycle) {
            // Standing on the 4-unit platform: the torso over it and above its top.
            if (!(std::abs(b.x - p.x) < 2 && b.y > 0.6f))
                ++offPlatform;
            farthest = std::max(farthest, b.x);
            platformMin = std::min(platformMin, p.x);
            platformMax = std::max(platformMax, p.x);
        }
    });
    EXPECT_EQ(offPlatform, 0);
    EXPECT_NEAR(platformMin, 34, 0.06f);
    EXPECT_NEAR(platformMax, 42, 0.06f);
    EXPECT_GT(farthest, 40); // carried most of the way over the pit, not left behind
    EXPECT_NEAR(at[kLeaves + kCycle - 1].x, 34, 1.5f) << "back home with it";
    // Walking on it: a few steps along the moving platform, and still on it.
    EXPECT_GT(at[kWalkTo].offset - at[kWalkFrom].offset, 0.8f);
    EXPECT_LT(std::abs(at[kWalkTo].offset), 2);
    EXPECT_GT(at[kWalkTo].y, 0.6f);
    // Off at the far side, standing on the ground beyond the pit.
    const Vec3 end = bout.transform().position();
    EXPECT_GT(end.x, 44.5f);
    EXPECT_GT(end.y, 0.6f);
}

TEST(ObjectsScenario, CaughtByAGrabPointSwingsKicksFreeAndIsFlungAlongTheStick) {
    Sandbox s("objects", 1);
    InputScript script;
    play(s, script, "grab-swing-kick.jsonl");
    SceneObject& point = s.object("Point d'Accroche");
    auto& hold = *point.getComponent<game::grab>();
    auto& pd = *s.object("Perso/bout").getComponent<game::PlayerDirection>();
    SceneObject& bout = s.object("Perso/bout");
    auto& torso = *s.object("Perso/bout/Corps 2").getComponent<RigidBody>();
    auto& rope = *point.getComponent<LineRenderer>();

    std::int64_t caught = -1, released = -1, kicked = -1;
    float swingMin = 100, swingMax = -100;
    Vec2 flingVelocity, flungFrom;
    runSteps(s, script.length(), [&](std::int64_t step) {
        if (caught < 0 && hold.DejaGrab) {
            caught = step;
            EXPECT_EQ(pd.grabObjectName.get(), &point);
            EXPECT_EQ(hold.rbMain->object().name(), "main 2");
        }
        if (kicked < 0 && pd.Kick)
            kicked = step;
        if (caught >= 0 && released < 0) {
            if (hold.DejaGrab) {
                const float x = bout.transform().position().x;
                swingMin = std::min(swingMin, x);
                swingMax = std::max(swingMax, x);
                if (step > caught) {
                    EXPECT_TRUE(rope.enabled()) << step; // shown from the first hold step
                }
            } else {
                released = step;
                flingVelocity = torso.velocity();
                flungFrom = bout.transform().position().xy();
            }
        }
    });
    ASSERT_GE(caught, 0) << "the raised hand reaches the point";
    EXPECT_LT(caught, 140);
    ASSERT_GE(kicked, 0);
    ASSERT_GE(released, 0);
    // The kick's force phase still has more than 5 steps to run: the point lets go at its
    // next step, and nothing else let go before.
    EXPECT_LE(released - kicked, 1);
    EXPECT_GT(kicked - caught, 150);
    EXPECT_GT(swingMax - swingMin, 0.5f) << "swings on the rope";
    EXPECT_EQ(pd.grabObjectName.get(), nullptr);
    // Flung along the stick, up and to the left.
    const Vec2 stick = Vec2{-0.85f, 0.45f}.normalized();
    const Vec2 v = flingVelocity.normalized();
    EXPECT_GT(dot(v, stick), std::cos(25 * kDegToRad))
        << flingVelocity.x << ", " << flingVelocity.y;
    EXPECT_GT(flingVelocity.sqrMagnitude(), 100);
    // It lands well to the left, and the point is free again.
    EXPECT_LT(bout.transform().position().x, flungFrom.x - 8);
    EXPECT_FALSE(hold.DejaGrab);
    EXPECT_EQ(hold.TimerReGrab, 0);
    EXPECT_FALSE(hold.enabled());
}
