// One run of the executable for a parsed command line: picks the backends (a window, or a
// headless image), joins physics, input, traces, drawing and sound to the engine, starts the
// chosen scene and runs the frame loop with scripted input, recording and screenshots.
#pragma once

#include "app/Options.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
class InputSource;
} // namespace engine

namespace app {

class Session {
public:
    // Makes every subsystem; check ready() before loading scenes. Construct it right after
    // the engine, so the physics world exists before any scene is built.
    Session(engine::Engine& engine, const Options& options, std::FILE* err = stderr);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ready() const { return status_ == 0; }
    // 0 when all went well, 1 for a failure while running (no window, a screenshot that
    // could not be written), 2 for a bad input file or a scene that does not exist.
    int status() const { return status_; }

    // Starts the scene the command line (or the played recording) asks for and runs the
    // frames; returns the exit status. Stops the engine's objects before returning.
    int run();

    // How --level N starts a level: set by the game's wiring (it knows where the play scene
    // takes its level number from). Returns false with a reason when it cannot.
    // Another input source for the run (the autopilot), pumped after the window and the
    // played script, and seen by --record like any other input. It must outlive run().
    void addInputSource(engine::InputSource& source);

    using LevelStarter = std::function<bool(engine::Engine&, int level, std::string& error)>;
    static void setLevelStarter(LevelStarter starter);

    // With --show-fps the corner overlay tells the frame rate, unless the scene shows it
    // itself (the game's own frame-rate text): one of the two, never both.
    void setSceneShowsFrameRate(std::function<bool()> shows) { sceneShowsFps_ = std::move(shows); }

private:
    struct Parts;
    bool startScene();
    int fail(int status, const std::string& message);

    engine::Engine& engine_;
    Options options_;
    std::FILE* err_;
    std::unique_ptr<Parts> parts_;
    std::function<bool()> sceneShowsFps_;
    int status_ = 0;
};

} // namespace app
