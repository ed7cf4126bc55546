// Short runs of the soak tool's own runner on the game's content: a soak over a level and
// Endless with random input mixed in, and the wander run from the menu with its dead-end
// watch (the long runs are the tool's; see the README).
#include "tools/soak/Soak.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string content() {
    const char* source = std::getenv("RB_SOURCE_DIR");
    return source ? std::string(source) + "/content" : std::string();
}

} // namespace

TEST(Soak, PlaysEachLevelOfTheListForItsShareAndCountsWhatHappened) {
    soak::SoakSetup setup;
    setup.seconds = 40;
    setup.levels = {1, 0};
    setup.contentDir = content();
    const soak::SoakReport r = soak::runSoak(setup);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.frames, 2400); // 40 s of 1/60 s frames, the two levels included
    ASSERT_GE(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].level, 1);
    EXPECT_EQ(r.rows[1].level, 0);
    EXPECT_NEAR(r.rows[0].seconds, 20, 0.1) << "an even share each";
    EXPECT_GT(r.inputEvents, 20) << "the autopilot and the random input both played";
    EXPECT_EQ(r.watchdogEvents, 0);
    EXPECT_GT(r.memoryStart.peakKb, 0);
    EXPECT_GE(r.memoryEnd.peakKb, r.memoryStart.peakKb);
    // Endless is either played (the play scene built its layout) or named as skipped.
    EXPECT_TRUE(r.rows[1].note.empty() || !r.skipped.empty()) << r.rows[1].note;
}

TEST(Soak, TheAutopilotAloneFinishesTheFirstLevel) {
    soak::SoakSetup setup;
    setup.seconds = 100;
    setup.slice = 90;
    setup.levels = {1};
    setup.chaos = 0;
    setup.contentDir = content();
    const soak::SoakReport r = soak::runSoak(setup);
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_FALSE(r.rows.empty());
    EXPECT_TRUE(r.rows[0].finished) << r.rows[0].seconds << " s";
    EXPECT_LT(r.rows[0].seconds, 90) << "finishing ends the level's turn";
    EXPECT_GE(r.levelsFinished, 1);
}

TEST(Wander, RandomInputFromTheMenuReachesPlayAndFindsNoDeadEnd) {
    soak::WanderSetup setup;
    setup.frames = 20000;
    setup.contentDir = content();
    const soak::WanderReport r = soak::runWander(setup);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.frames, 20000);
    EXPECT_TRUE(r.deadEnds.empty()) << r.deadEnds.front();
    EXPECT_TRUE(r.screens.count("menu/FirstPage"));
    EXPECT_GE(r.screens.size(), 5u) << "pages of the menu, play and its pause panel";
    EXPECT_GT(r.levelStarts, 0);
    EXPECT_NE(std::find(r.buttonsTapped.begin(), r.buttonsTapped.end(), "Play"),
              r.buttonsTapped.end());
    EXPECT_EQ(r.watchdogEvents, 0) << "a page opened over the menu's fighter shoves nothing";
}

// The watch itself: with no patience at all, every screen it stays on is called a dead end,
// named with the buttons in reach there.
TEST(Wander, AStayBeyondThePatienceIsReportedWithTheButtonsInReach) {
    soak::WanderSetup setup;
    setup.frames = 600;
    setup.patience = 30;
    setup.contentDir = content();
    const soak::WanderReport r = soak::runWander(setup);
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_FALSE(r.deadEnds.empty());
    EXPECT_NE(r.deadEnds.front().find("no way out in 31 frames; in reach:"), std::string::npos)
        << r.deadEnds.front();
}
