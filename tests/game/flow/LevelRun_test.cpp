// Levels played through, headless: the executable with the autopilot finishing levels 1, 2
// and 3 in turn on one settings folder; and a run killed at random moments never leaves a
// settings file that fails to read, nor a highest level that went backwards.
#include "FlowScene.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/flow/LevelNum.h"
#include "game/flow/NextLevelDoor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using flow_test::FlowScene;
using flow_test::TempDir;
namespace fs = std::filesystem;

namespace {

// Runs the game with these arguments (no shell between), silent; its exit status.
int runGame(const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string exe = RB_GAME_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::freopen("/dev/null", "w", stdout);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The carrier's level on each line of a trace.
std::vector<int> tracedLevels(const fs::path& trace) {
    std::vector<int> levels;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        auto& carrier = j["objects"][names::LevelPermaData];
        if (!carrier.is_null())
            levels.push_back(carrier["LevelNum.Level"].get<int>());
    }
    return levels;
}

} // namespace

// The frames a level may take: the fighter walks about 1.9 units a second, so level 3's 60
// units are some 1900 frames of walking alone, before its two fights, one against a gunner.
// Over 20 seeds the autopilot takes 33 to 165 s for it (`level_play 3 1..20`), so four
// minutes.
constexpr int kLevelFrames = 14400;

TEST(LevelRun, TheAutopilotFinishesLevelsOneTwoAndThreeAndEachRaisesTheSavedLevel) {
    TempDir dir;
    for (int level = 1; level <= 3; ++level) {
        const fs::path trace = dir.path() / ("level" + std::to_string(level) + ".jsonl");
        ASSERT_EQ(
            runGame({"--headless", "--mute", "--size", "160x90", "--level", std::to_string(level),
                     "--autoplay", "--frames", std::to_string(kLevelFrames), "--settings-dir",
                     dir.path().string(), "--trace", trace.string(), "--trace-objects",
                     names::LevelPermaData, "--trace-fields",
                     std::string(names::LevelPermaData) + ":LevelNum.Level"}),
            0);
        const auto levels = tracedLevels(trace);
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels.front(), level);
        EXPECT_NE(std::find(levels.begin(), levels.end(), level + 1), levels.end())
            << "level " << level << " was not finished in " << kLevelFrames << " frames";
        SettingsStore saved(dir.path());
        // A run with frames to spare may finish the next level as well.
        EXPECT_GE(saved.getInt("levelMax", 1), level + 1);
    }
}

TEST(LevelRun, AKilledRunNeverLeavesAnUnreadableStoreOrALowerLevel) {
    FlowScene f;
    // A play scene that finishes a level every 170 steps or so: the exit opens at once and
    // the player's body is handed to it as soon as it is open.
    f.buildPlay = [&](Scene& s) {
        s.createObject(names::LevelPermaData).addComponent<game::LevelNum>();
        f.make("templates/elevators/exit.json", {0, 1.57f, 0});
        SceneObject& body = s.createObject("Body");
        body.setLayer(layers::PlayerBody);
        body.transform().setPosition(Vec3{80, 40, 0});
        body.addComponent<BoxCollider>();
    };
    std::mt19937 rng(7);
    int last = 1;
    for (int run = 0; run < 200; ++run) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // This run of the game reads the store as the last one left it.
            flow_test::CapturedLog quiet;
            f.settings.reset();
            f.store = std::make_unique<SettingsStore>(f.dir.path());
            f.settings = std::make_unique<game::GameSettings>(f.engine, *f.store);
            f.engine.loadScene(1);
            game::LevelNum::instance->Level = f.store->getInt("levelMax", 1);
            for (;;) {
                f.engine.runFrame(0.3f); // 15 steps a frame: a level in about 11 frames
                auto* door = f.scene().findObjectOfType<game::NextLevelDoor>();
                if (door && door->OuvertTotal && !door->EndLevel)
                    door->onTriggerEnter(*f.scene().find("Body")->getComponent<BoxCollider>());
            }
        }
        ::usleep(std::uniform_int_distribution<int>(1000, 20000)(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        SettingsStore after(f.dir.path());
        ASSERT_TRUE(after.damagedCopy().empty()) << "run " << run << " left a damaged store";
        const int now = after.getInt("levelMax", 1);
        ASSERT_GE(now, last) << "run " << run;
        last = now;
    }
    RecordProperty("levelMax", last);
    // Far enough that kills fell on writes: about 300 levels in a release build, 80 under
    // the sanitizers, 14 under the sanitizers on a fully loaded machine.
    EXPECT_GT(last, 5) << "the runs got far enough to be killed while writing";
}

TEST(LevelRun, LevelNumbersOutsideTheThirtyAreRefusedAndAnUnbuiltLevelStartsEmpty) {
    TempDir dir;
    EXPECT_EQ(runGame({"--headless", "--mute", "--level", "31", "--frames", "1", "--settings-dir",
                       dir.path().string()}),
              2);
    // Every level is built now: a copy of the content whose generator lacks level 9.
    const fs::path content = dir.path() / "content";
    fs::copy(fs::path(RB_CONTENT_DIR), content, fs::copy_options::recursive);
    {
        std::ifstream playIn(content / "scenes" / "play.json");
        nlohmann::json play = nlohmann::json::parse(playIn);
        bool cut = false;
        for (auto& object : play["objects"]) {
            if (!object.contains("components"))
                continue;
            for (auto& component : object["components"])
                if (component.value("type", "") == "LevelGenerator") {
                    component["fields"]["LevelGenerate"][8] = nullptr;
                    cut = true;
                }
        }
        ASSERT_TRUE(cut) << "the play scene has no level generator";
        std::ofstream(content / "scenes" / "play.json") << play.dump(2);
    }
    const fs::path trace = dir.path() / "t.jsonl";
    EXPECT_EQ(runGame({"--headless", "--mute", "--size", "160x90", "--content", content.string(),
                       "--level", "9", "--frames", "20", "--settings-dir", dir.path().string(),
                       "--trace", trace.string(), "--trace-objects", "Ascenseur Entree"}),
              0);
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    EXPECT_TRUE(nlohmann::json::parse(last)["objects"]["Ascenseur Entree"].is_null());
}
