// The slow-motion controller: requests are stored and counted down in physics steps; the
// end switches the effect object off and gives the shared source its normal pitch back.
// Requests never touch the time scale or the pitch themselves.
#include "game/combat/CinematicSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

using namespace engine;
using game::CinematicSystem;

namespace {

// Member order matters: the references are initialised from `e` and `cam`, so both must be
// declared before whatever uses them.
struct SlowMotion {
    Engine e;
    SceneObject& cam = e.scene().createObject("Main Camera");
    SceneObject& tint = e.scene().createObject("SlowTime");
    AudioSource& source = cam.addComponent<AudioSource>();
    CinematicSystem& cs = cam.addComponent<CinematicSystem>();

    SlowMotion() {
        cs.EffectorTime = &tint;
        cs.source = &source;
    }
    // Steps and power travel through public fields, so both must be written before the
    // argumentless StopTime call.
    void request(int steps, float power) {
        cs.SlowTime = steps;
        cs.SlowPower = power;
        cs.StopTime();
    }
    // Each frame lasts 0.02 s, equal to the fixedDeltaTime checked below, so one frame stands for
    // one physics step. With n = 0 nothing runs.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            e.runFrame(0.02f);
    }
};

} // namespace

TEST(CinematicSystem, CountsTheRequestDownAndEndsItOnTheLastStep) {
    for (int steps : {1, 7, 50}) {
        SlowMotion s;
        // Any value other than 1 works here; starting at 1 would hide whether the end resets the
        // pitch.
        s.source.pitch = 0.6f;
        s.request(steps, 3);
        // Stops one step short of the end: a request of 50 runs 49 frames and leaves 1, while a
        // request of 1 runs none.
        s.step(steps - 1);
        EXPECT_TRUE(s.tint.activeSelf()) << steps;
        EXPECT_FLOAT_EQ(s.source.pitch, 0.6f) << steps;
        EXPECT_EQ(s.cs.SlowTime, 1);
        s.step();
        EXPECT_EQ(s.cs.SlowTime, 0);
        EXPECT_FALSE(s.tint.activeSelf()) << steps;
        EXPECT_FLOAT_EQ(s.source.pitch, 1) << steps;
    }
}

TEST(CinematicSystem, RequestsChangeNeitherTimeScaleNorPitch) {
    SlowMotion s;
    s.source.pitch = 1.3f;
    s.request(20, 8);
    EXPECT_EQ(s.e.time().timeScale, 1.0f);
    EXPECT_EQ(s.e.time().fixedDeltaTime, 0.02f);
    EXPECT_FLOAT_EQ(s.source.pitch, 1.3f);
    EXPECT_TRUE(s.tint.activeSelf()); // a request does not switch the effect on either
    // 5 of 20 steps leaves the countdown still running, so the time scale is also checked midway.
    s.step(5);
    EXPECT_EQ(s.e.time().timeScale, 1.0f);
    EXPECT_FLOAT_EQ(s.cs.SlowPower, 8);
}

TEST(CinematicSystem, LaterRequestOverwritesAndZeroOrNegativeEndsNothing) {
    struct Case {
        const char* what;
        int first, second;
        int stepsToEnd; // 0: never ends
    } cases[] = {
        {"shorter second request", 30, 5, 5},
        {"longer second request", 5, 30, 30},
        {"zero steps", 0, 0, 0},
        {"second request of zero cancels silently", 30, 0, 0},
        {"negative", -3, -3, 0},
    };
    for (const Case& c : cases) {
        SlowMotion s;
        s.source.pitch = 0.5f;
        s.request(c.first, 1);
        s.request(c.second, 2); // within the same step
        EXPECT_FLOAT_EQ(s.cs.SlowPower, 2);
        // For 30 then 5, four steps must leave the effect on and the fifth switch it off. Cases
        // that never end run 60 frames, twice the longest request.
        const int horizon = c.stepsToEnd ? c.stepsToEnd : 60;
        s.step(horizon - 1);
        EXPECT_TRUE(s.tint.activeSelf()) << c.what;
        s.step();
        EXPECT_EQ(s.tint.activeSelf(), c.stepsToEnd == 0) << c.what;
        EXPECT_FLOAT_EQ(s.source.pitch, c.stepsToEnd ? 1.0f : 0.5f) << c.what;
    }
}

TEST(CinematicSystem, WorksWithoutEffectObjectOrSource) {
    Engine e;
    auto& cs = e.scene().createObject("Main Camera").addComponent<CinematicSystem>();
    // Set directly, without StopTime: the countdown needs only this field, and reaches its end
    // with both pointers unset.
    cs.SlowTime = 2;
    e.runFrame(0.02f);
    e.runFrame(0.02f);
    EXPECT_EQ(cs.SlowTime, 0);
}
