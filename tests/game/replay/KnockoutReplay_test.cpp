// The knock-out replay in the sandbox: what the ring keeps, that a run with a replay leaves
// every body and the traced fields exactly as the run without one, step by step, what
// skips it and what does not, the player's death, and the settings switch.
#include "ReplayRun.h"
#include "tests/TempDir.h"

#include "engine/core/SceneObject.h"
#include "engine/device/SettingsStore.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "game/fighter/PlayerDirection.h"
#include "game/flow/GameSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace engine;
using replay_test::ReplayRun;

namespace {

// The first step at which two runs part, or -1.
long firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

constexpr int kGameFrames = 600; // the knock-out at step 250, the replay 50 steps later

} // namespace

TEST(KnockoutReplay, TheRingHoldsExactlyFourSecondsOfPoses) {
    ReplayRun r(true);
    r.knockOutStep = -1; // nobody goes down
    const RigidBody& torso = *r.sb.object("Perso/bout").getComponent<game::PlayerDirection>()->rb2;
    // The pose the torso had after each step (one step a frame).
    std::vector<game::RecordedPose> after;
    for (int f = 0; f < 320; ++f) {
        r.run(f + 1);
        const Transform& t = torso.object().transform();
        after.push_back({t.localPosition(), t.localRotation()});
    }
    const game::PoseRing& ring = r.replay->ring();
    const int track = r.replay->trackOf(torso);
    ASSERT_GE(track, 0);
    EXPECT_EQ(ring.size(), 201);
    EXPECT_FLOAT_EQ(r.replay->span(), 4.0f);
    // A step records the pose its predecessor left, so age 0 is the pose after the step
    // before last, and the oldest lies 200 steps (4 s) before it.
    const std::size_t newest = after.size() - 2;
    for (int age : {0, 1, 100, 200}) {
        const game::RecordedPose p = ring.at(track, age);
        EXPECT_EQ(p.position, after[newest - age].position) << age;
        EXPECT_EQ(p.rotation, after[newest - age].rotation) << age;
    }
    EXPECT_EQ(ring.at(track, 201).position, after[newest - 200].position); // nothing older
}

TEST(KnockoutReplay, LeavesTheGameAsARunWithoutIt) {
    TempDir dir("rb-replay");
    ReplayRun without(false, dir.file("without.jsonl"));
    without.run(kGameFrames);
    ReplayRun with(true, dir.file("with.jsonl"));
    bool seenReplay = false;
    with.run(kGameFrames, [&](int) { seenReplay |= with.replay->replaying(); });

    ASSERT_TRUE(seenReplay);
    EXPECT_FALSE(with.replay->replaying());
    // Four seconds at half speed and the pause on the last pose, at 50 frames a second.
    EXPECT_GE(with.heldFrames(), 4 / with.replay->speed * 50);
    EXPECT_EQ(without.heldFrames(), 0);
    EXPECT_LT(with.enemy->MaxHp, 0);
    ASSERT_EQ(with.bodies.size(), without.bodies.size());
    EXPECT_EQ(firstDifference(with.bodies, without.bodies), -1);
    with.trace.reset(), without.trace.reset(); // flushed and closed
    const auto a = replay_test::traceWithoutFrames(dir.file("without.jsonl"));
    const auto b = replay_test::traceWithoutFrames(dir.file("with.jsonl"));
    ASSERT_EQ(a.size(), static_cast<std::size_t>(kGameFrames));
    EXPECT_EQ(firstDifference(a, b), -1);
}

struct SkipCase {
    const char* what;
    int at;        // held frame of the input
    bool skips;    // the replay ends in that frame
    bool sameGame; // and the game goes on as without a replay
    std::function<void(Input&)> give;
};

void PrintTo(const SkipCase& c, std::ostream* os) {
    *os << c.what;
}

class Skip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(Skip, EndsTheReplayOnInputOnly) {
    const SkipCase& c = GetParam();
    ReplayRun with(true);
    int lastHeld = -1;
    with.run(kGameFrames, [&](int held) {
        lastHeld = held;
        if (held == c.at)
            c.give(*with.sb.input);
    });
    if (c.skips)
        EXPECT_EQ(lastHeld, c.at) << c.what;
    else
        EXPECT_GT(lastHeld, c.at + 100) << c.what;
    if (!c.sameGame)
        return;
    ReplayRun without(false);
    without.run(kGameFrames);
    EXPECT_EQ(firstDifference(with.bodies, without.bodies), -1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Skip,
    ::testing::Values(SkipCase{"a key's button press skips, and the press never reaches the game",
                               40, true, true, [](Input& in) { in.press("Kick"); }},
                      SkipCase{"a tap skips, and does not reach the game", 40, true, true,
                               [](Input& in) {
                                   in.fingerDown(0, {300, 90});
                                   in.fingerUp(0, {300, 90});
                               }},
                      SkipCase{"the stick pushed skips", 40, true, false,
                               [](Input& in) {
                                   in.setStick({1, 0});
                               }},
                      SkipCase{"a press in the first moment is taken for the last blow's", 3, false,
                               false, [](Input& in) { in.press("Kick"); }},
                      SkipCase{"letting the stick go is no request", 40, false, false,
                               [](Input& in) {
                                   in.setStick({0, 0});
                               }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(KnockoutReplay, TheWindowGoingAwayEndsItAndStillPausesTheGame) {
    ReplayRun r(true);
    r.sb.scene().createObject("Pause"); // the play screen's pause button
    std::vector<std::int64_t> pauses;   // frames that pressed "Pause"
    r.sb.input->setRecorder([&](const FrameInput& f) {
        for (const std::string& p : f.presses)
            if (p == "Pause")
                pauses.push_back(f.frame);
    });
    int lastHeld = -1;
    r.run(kGameFrames, [&](int held) {
        lastHeld = held;
        if (held == 40)
            r.sb.input->setFocused(false);
    });
    EXPECT_EQ(lastHeld, 40);
    // The lost focus's press ended the replay; the replay pressed it again for the game.
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[1], pauses[0] + 1);
}

TEST(KnockoutReplay, ThePlayersDeathIsReplayedToo) {
    ReplayRun r(true);
    r.knockOutStep = -1;
    r.run(20);
    r.player->MaxHp = -1;
    r.run(21);
    EXPECT_TRUE(r.replay->armed());
    bool seen = false;
    r.run(80, [&](int) { seen |= r.replay->replaying(); });
    EXPECT_TRUE(seen);
    EXPECT_GT(r.heldFrames(), 0);
}

TEST(KnockoutReplay, TheSettingsSwitchTurnsItOff) {
    TempDir dir("rb-replay-off");
    ReplayRun r(true);
    SettingsStore store(dir.path());
    game::GameSettings settings(r.sb.engine, store);
    EXPECT_TRUE(game::KnockoutReplay::enabled(r.sb.engine)); // on until switched off
    game::GameSettings::set(r.sb.engine, game::KnockoutReplay::kSetting, 0);
    r.run(kGameFrames);
    EXPECT_LT(r.enemy->MaxHp, 0);
    EXPECT_EQ(r.heldFrames(), 0);
    EXPECT_FALSE(r.replay->replaying());
}
