// ragdoll-brawl: the game's executable.
#include "app/Autopilot.h"
#include "app/ContentCommands.h"
#include "app/EngineComponents.h"
#include "app/GameWiring.h"
#include "app/Options.h"
#include "app/Session.h"
#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/device/SettingsStore.h"
#include "game/RegisterComponents.h"
#include "game/flow/GameSettings.h"
#include "game/flow/WorldVar.h"
#include "game/ui/ControlSettings.h"
#include "game/ui/MenuLinks.h"
#include "game/ui/frameps.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RB_HAS_ASAN 1
#endif
#endif
#ifndef RB_HAS_ASAN
#define RB_HAS_ASAN 0
#endif

#ifndef RB_VERSION
#define RB_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // A thread's heap grows by the pages each allocation needs, one system call each time:
    // the content's workers made some 800 of them in a one-frame run. Room ahead in steps of
    // 8 MB costs nothing until it is used. Where blocks are placed does not change.
    mallopt(M_TOP_PAD, 8 << 20);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options options;
    std::string error;
    if (!app::parseOptions(args, options, error)) {
        std::fprintf(stderr, "ragdoll-brawl: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::helpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("ragdoll-brawl %s\n", RB_VERSION);
        return 0;
    }

    if (!app::checkPaths(options, error)) {
        std::fprintf(stderr, "ragdoll-brawl: %s\n", error.c_str());
        return 2;
    }

    app::registerEngineComponents();
    game::registerComponents();
    if (options.checkContent)
        return app::checkContent(options);
    engine::SettingsStore settings(options.settingsDir ? std::filesystem::path(*options.settingsDir)
                                                       : engine::SettingsStore::defaultDirectory());
    engine::ads::AdConfig adConfig;
    if (!app::adConfigFor(options, adConfig, error)) {
        std::fprintf(stderr, "ragdoll-brawl: %s\n", error.c_str());
        return 2;
    }
    if (options.preview) {
        // A picture of the layout as it is built, before anything moves.
        options.headless = true;
        options.screenshot = options.preview;
        if (!options.frames)
            options.frames = 12;
    }
    game::LinkValues links;
    if (!app::linksFor(options, links, error)) {
        std::fprintf(stderr, "ragdoll-brawl: %s\n", error.c_str());
        return 2;
    }
    engine::Engine engine(options.seed);
    // The content's files are read and parsed on worker threads while the devices open.
    app::ContentStart contentStart = app::startContent(engine, options);
#if !defined(__SANITIZE_ADDRESS__) && !RB_HAS_ASAN
    // Like the templates (below), the parsed files go back with the process.
    if (contentStart.library)
        contentStart.library->keepParsedFiles();
#endif
    game::MenuLinks menuLinks(engine, links);
    game::frameps::shown = options.showFps;
    game::GameSettings gameSettings(engine, settings);
    engine::ads::SimulatedAdNetwork ads(engine, adConfig);
    // Physics, drawing, sound and input exist before any scene is built.
    app::Session session(engine, options);
    if (!session.ready())
        return session.status();
    session.setSceneShowsFrameRate([] { return game::frameps::onScreen(); });
    // Beside the settings, in its own file; the input takes its key bindings from it.
    game::ControlSettings controls(engine, settings.file().parent_path());
    std::unique_ptr<engine::ContentLibrary> content;
    app::installLevelStarter(options, content);
    std::unique_ptr<engine::Subsystem> preview;
    if (options.preview)
        preview = app::makeLayoutPreview(engine);
    content = app::loadContent(engine, options, std::move(contentStart));
    if (!content)
        return 1;
    // Read by the fighters at their creation; the menu's own choice replaces it later.
    if (options.difficulty)
        game::WorldVar::DifficultyLevel = *options.difficulty;
    if (engine.hasScene(0))
        engine.loadScene(0);
    app::Autopilot autopilot(engine, engine.random().seed());
    if (options.autoplay)
        session.addInputSource(autopilot);

    const int status = session.run();
#if !defined(__SANITIZE_ADDRESS__) && !RB_HAS_ASAN
    // The templates, the checked documents and the parsed files hold nothing to write: the
    // process hands their memory back whole rather than freeing them piece by piece.
    // Everything that writes (settings, controls, recordings, the devices) still closes
    // below. The sanitizer build frees them, so its leak check still sees the rest.
    if (content) {
        content->joinWorkers();
        (void)content.release();
    }
#endif
    return status;
}
