// The game's menus driven end to end by an input script on the real executable and content:
// the trace tells which scene runs and which page or panel shows, frame by frame.
#include "tests/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const char* kScript = R"({"frame": 5, "press": "Play"}
{"frame": 15, "press": "Level Mode"}
{"frame": 25, "press": "LEVEL"}
{"frame": 60, "joystick": [1, 0]}
{"frame": 160, "joystick": [0, 0]}
{"frame": 180, "press": "Pause"}
{"frame": 200, "press": "Pause"}
{"frame": 230, "press": "Pause"}
{"frame": 250, "press": "Return Menu"}
{"frame": 270, "press": "Settings"}
{"frame": 280, "press": "Difficulty"}
{"frame": 290, "press": "Difficulty"}
{"frame": 300, "press": "Return"}
{"frame": 310, "press": "Play"}
{"end": 330}
)";

// Objects that exist in one scene only tell the scene; the active page tells where the
// player stands in it.
std::string whereOf(const json& objects) {
    auto shown = [&](const char* name) {
        const json& o = objects[name];
        return !o.is_null() && o["active"].get<bool>();
    };
    if (!objects["Menu"].is_null()) {
        for (const char* page : {"FirstPage", "ModeSelection", "LevelPanel"})
            if (shown(page))
                return std::string("menu/") + page;
        if (shown("Difficulty Labels"))
            return "menu/Settings";
        return "menu/?";
    }
    if (!objects["Pause Panel"].is_null())
        return shown("Pause Panel") ? "play/paused" : "play/running";
    return "?";
}

} // namespace

TEST(MenuScript, MenuToALevelAndBackThroughPauseSettingsAndTheEndlessLock) {
    const char* source = std::getenv("RB_SOURCE_DIR");
    ASSERT_TRUE(source);
    TempDir dir("rb-menu-script");
    std::ofstream(dir.file("menu.jsonl")) << kScript;
    // Our own fixed strings and a temporary folder, quoted for the shell.
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + RB_GAME_EXE + "' --headless" +
                      " --settings-dir '" + dir.file("settings") + "' --content '" + source +
                      "/content' --input '" + dir.file("menu.jsonl") + "' --trace '" +
                      dir.file("trace.jsonl") +
                      "' --trace-objects 'Menu,FirstPage,ModeSelection,LevelPanel,Difficulty "
                      "Labels,Pause Panel,Endless Locked,Endless Mode,Tete'" +
                      " --trace-fields 'Menu:Menu.DiffLevel' >'" + dir.file("out.txt") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::ifstream in(dir.file("trace.jsonl"));
    std::vector<json> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(json::parse(l));
    ASSERT_EQ(lines.size(), 330u);

    // Every change of scene or page, in order, each once.
    std::vector<std::string> path;
    for (const json& l : lines)
        if (std::string w = whereOf(l["objects"]); path.empty() || path.back() != w)
            path.push_back(w);
    const std::vector<std::string> expected = {
        "menu/FirstPage", "menu/ModeSelection", "menu/LevelPanel",   "play/running",
        "play/paused",    "play/running",       "play/paused",       "menu/FirstPage",
        "menu/Settings",  "menu/FirstPage",     "menu/ModeSelection"};
    EXPECT_EQ(path, expected);

    auto at = [&](int frame) -> const json& { return lines[static_cast<std::size_t>(frame)]; };
    // The level was played: the player walked right while the stick was held.
    EXPECT_GT(at(160)["objects"]["Tete"]["position"][0].get<double>(),
              at(60)["objects"]["Tete"]["position"][0].get<double>() + 1.0);
    // Paused, game time stands still; resumed, it runs again.
    EXPECT_EQ(at(182)["time"], at(198)["time"]);
    EXPECT_GT(at(220)["time"].get<double>(), at(202)["time"].get<double>());
    // The menu was built afresh: difficulty 1, then 2 and 0 after the two presses.
    EXPECT_EQ(at(275)["objects"]["Menu"]["Menu.DiffLevel"], 1);
    EXPECT_EQ(at(285)["objects"]["Menu"]["Menu.DiffLevel"], 2);
    EXPECT_EQ(at(295)["objects"]["Menu"]["Menu.DiffLevel"], 0);
    // A first run has "levelMax" 1: Endless mode shows locked and cannot be touched.
    const json& last = lines.back()["objects"];
    EXPECT_TRUE(last["Endless Locked"]["active"].get<bool>());
    EXPECT_FALSE(last["Endless Mode"]["active"].get<bool>());
}
