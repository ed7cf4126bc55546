/*
 * Drives the menu and play scenes for the tests by naming objects: a name becomes a press or a
 * touch on Input, and the frames run afterwards let the game act on it. Paths such as "A/B" are
 * resolved from a root downwards and also reach inactive objects, which is how hidden pages can be
 * checked. The scenes are only registered on construction, so start() has to come before any
 * press.
 */
#include "MenuScene.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "game/flow/Level.h"
#include "game/ui/SkinManager.h"
#include "game/ui/frameps.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ui_test {

using namespace engine;

ads::AdConfig quickAds() {
    ads::AdConfig c;
    c.delay = 0;
    c.closeAfter = 0;
    c.videoLength = 1;
    return c;
}

Language::Language(const char* locale) {
    // The old value is copied because the pointer from getenv may not outlive the setenv below.
    if (const char* v = std::getenv("LC_ALL"))
        old_ = v, had_ = true;
    ::setenv("LC_ALL", locale, 1);
}

Language::~Language() {
    if (had_)
        ::setenv("LC_ALL", old_.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

MenuScene::MenuScene(const char* locale, ads::AdConfig ads) : language(locale), f(1, ads) {
    // Both are statics, so a value left by an earlier test in the same process would otherwise
    // carry over.
    game::frameps::shown = false;
    game::SkinManager::worn = -1;
    render = std::make_unique<RenderSystem>(f.engine, backend);
    input = std::make_unique<Input>(f.engine);
    links = std::make_unique<game::MenuLinks>(
        f.engine,
        game::LinkValues{"https://ragdoll-brawl.example.org/videos",
                         "https://ragdoll-brawl.example.org/games"},
        [this](std::string_view url) {
            opened.emplace_back(url);
            return true;
        });
    f.content->registerScenes(f.engine);
}

MenuScene::~MenuScene() {
    // The destructor's body runs before the members are destroyed, so the engine shuts down while
    // input, renderer and links still exist.
    f.engine.shutdown();
}

void MenuScene::press(const std::string& name) {
    input->press(name);
    frames(2);
}

void MenuScene::tap(SceneObject& o) {
    Camera* cam = Camera::main(scene());
    ASSERT_NE(cam, nullptr);
    const Vec2 p = cam->worldToScreenPoint(o.transform().position()).xy();
    input->fingerDown(7, p);
    frames(1);
    input->fingerUp(7, p);
    frames(1);
}

void MenuScene::nav(NavAction a) {
    input->navigate(a);
    frames(1);
}

SceneObject* MenuScene::object(const std::string& path) {
    // "A/B/C": by name from a root, inactive ones too.
    SceneObject* o = nullptr;
    std::size_t start = 0;
    // For "A/B" the first pass takes "A" from the scene, the second takes "B" from its children
    // and stops, as no slash follows. A part that is not found ends the walk with null.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (!o) {
            o = scene().findIncludingInactive(part);
        } else {
            o = o->child(part);
        }
        if (!o || end == std::string::npos)
            break;
        start = end + 1;
    }
    return o;
}

bool MenuScene::active(const std::string& path) {
    SceneObject* o = object(path);
    // A wrong path fails the test here, so it cannot pass for an object that is merely hidden.
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeInHierarchy();
}

void MenuScene::playLevel(int level) {
    press("Play");
    press("Level Mode");
    std::vector<game::Level*> tiles;
    scene().findObjectsOfType(tiles);
    for (game::Level* t : tiles)
        if (t->level == level) {
            tap(t->object());
            return;
        }
    ADD_FAILURE() << "no tile of level " << level;
}

} // namespace ui_test
