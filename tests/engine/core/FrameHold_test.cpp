// The frame loop's hold: held frames read input and draw (the subsystems' frame hooks) and
// call the holder, and nothing of the game runs; a hold starts and ends between frames.
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> journal;

class Counter : public Component {
public:
    void onStart() override {
        invokeRepeating("tick", 0.1f, 0.1f, [] { journal.push_back("tick"); });
    }
    void onPhysicsStep() override { journal.push_back("step"); }
    void onFrame() override { journal.push_back("frame"); }
    void onAfterFrame() override { journal.push_back("after"); }
};

struct Hooks : Subsystem {
    void beginFrame() override { journal.push_back("input"); }
    void stepWorld(float) override { journal.push_back("world"); }
    void draw() override { journal.push_back("draw"); }
    void endFrame() override { journal.push_back("end"); }
};

struct Holder : FrameHold {
    Engine* engine = nullptr;
    int release = 0; // let go in the held frame of this number
    int held = 0;
    void heldFrame(float realDt) override {
        journal.push_back("held " + std::to_string(realDt));
        if (++held == release)
            engine->setHold(nullptr);
    }
};

} // namespace

TEST(FrameHold, HeldFramesRunNothingOfTheGame) {
    journal.clear();
    Engine e;
    Hooks hooks;
    e.addSubsystem(hooks);
    e.scene().createObject("c").addComponent<Counter>();
    e.runFrame(0.02f);
    Holder h;
    h.engine = &e;
    h.release = 2;
    e.setHold(&h); // from the next frame on
    journal.clear();
    const double time = e.time().time, fixed = e.time().fixedTime;
    const auto steps = e.time().fixedStepCount, frames = e.time().frameCount;

    e.runFrame(0.5f);
    e.runFrame(0.25f);
    EXPECT_EQ(journal, (std::vector<std::string>{"input", "held 0.500000", "draw", "end", "input",
                                                 "held 0.250000", "draw", "end"}));
    EXPECT_EQ(e.time().time, time);
    EXPECT_EQ(e.time().fixedTime, fixed);
    EXPECT_EQ(e.time().fixedStepCount, steps);
    EXPECT_EQ(e.time().frameCount, frames + 2); // held frames are frames
    EXPECT_EQ(e.heldFrames(), 2);
    EXPECT_FLOAT_EQ(e.time().unscaledDeltaTime, 0.25f);

    journal.clear();
    e.runFrame(0.02f); // let go in the frame before: the game runs again
    EXPECT_EQ(journal.front(), "input");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "step"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "frame"), journal.end());
    EXPECT_EQ(e.heldFrames(), 2);
}

TEST(FrameHold, ShutdownForgetsTheHold) {
    Engine e;
    Holder h;
    e.setHold(&h);
    e.runFrame(0.02f);
    EXPECT_EQ(e.hold(), &h);
    e.shutdown();
    EXPECT_EQ(e.hold(), nullptr);
    e.runFrame(0.02f);
    EXPECT_EQ(h.held, 1);
}

namespace {
class HoldsAtOnce : public Component {
public:
    FrameHold* hold = nullptr;
    int steps = 0;
    void onPhysicsStep() override {
        if (++steps == 1)
            engine().setHold(hold);
    }
};
} // namespace

TEST(FrameHold, AHoldAskedForInAStepLetsItsFrameEnd) {
    Engine e;
    Holder h;
    auto& c = e.scene().createObject("c").addComponent<HoldsAtOnce>();
    c.hold = &h;
    e.runFrame(0.1f); // five steps: the hold waits for the frame to end
    EXPECT_EQ(c.steps, 5);
    EXPECT_EQ(h.held, 0);
    e.runFrame(0.1f);
    EXPECT_EQ(c.steps, 5);
    EXPECT_EQ(h.held, 1);
}
