/*
 * Carries out one command line on the engine, from building the parts it needs to returning an
 * exit status. The constructor fills gaps in the options from an input script, then creates the
 * backends, input, physics, trace, drawing and sound; the first failure is kept in status_ and
 * ends construction early. run() returns such a status at once, otherwise it picks a scene, steps
 * the engine frame by frame and checks that the outputs were written. A level starter has to be
 * set before run() when a level is asked for.
 */
#include "app/Session.h"

#include "app/TestScenes.h"
#include "app/Trace.h"
#include "app/WindowIcon.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/device/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/SdlInput.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"

#include "app/PhysicsDebugView.h"
#include "engine/physics/PhysicsWorld.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#ifndef RB_APP_ID
#define RB_APP_ID "ragdoll-brawl"
#endif

namespace app {

namespace {
// One starter is shared by the whole process. It is built on first use, so code that runs during
// static initialisation can set it, and startScene() checks that it is not empty before calling
// it.
Session::LevelStarter& levelStarter() {
    static Session::LevelStarter starter;
    return starter;
}
constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
} // namespace

void Session::setLevelStarter(LevelStarter starter) {
    levelStarter() = std::move(starter);
}

// Declared in the order they must be torn down in reverse: drawing and sound last.
struct Session::Parts {
    std::unique_ptr<engine::RenderBackend> backend;
    // Borrowed from backend, which owns it. Null in a headless run, and run() tests it to choose
    // between measured and fixed frame times.
    engine::WindowBackend* window = nullptr;
    engine::ImageBackend* image = nullptr;
    std::unique_ptr<engine::AudioBackend> audioBackend;
    std::unique_ptr<engine::Input> input;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<PhysicsDebugView> physicsView;
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<engine::SdlInput> sdlInput;
    std::unique_ptr<engine::InputScript> script;
    engine::InputRecorder recorder;
};

// Returns the status it stores, so run() can return the call directly, while the constructor calls
// it and stops. Status 2 means something the command line asked for cannot be had; 1 means a
// backend could not be made or an output failed during the run.
int Session::fail(int status, const std::string& message) {
    std::fprintf(err_, "ragdoll-brawl: %s\n", message.c_str());
    status_ = status;
    return status;
}

Session::Session(engine::Engine& engine, const Options& options, std::FILE* err)
    : engine_(engine), options_(options), err_(err), parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    std::string error;
    registerTestScenes(engine_); // before the trace checks its component names

    if (options_.input) {
        p.script = std::make_unique<engine::InputScript>();
        if (!p.script->load(*options_.input, error)) {
            fail(2, error);
            return;
        }
        // A recording replays with its own seed, scene and screen unless told otherwise.
        if (p.script->seed && !options_.seedGiven)
            engine_.random().setSeed(*p.script->seed);
        if (p.script->scene && !options_.scene && !options_.level)
            options_.scene = p.script->scene;
        // Width and height are taken as a pair: a width from the command line keeps out the
        // script's height as well.
        if (p.script->width && !options_.width) {
            options_.width = p.script->width;
            options_.height = p.script->height;
        }
    }
    int w = options_.width.value_or(1280), h = options_.height.value_or(720);

    if (options_.headless) {
        auto img = engine::ImageBackend::create(w, h, error);
        if (!img) {
            fail(1, error);
            return;
        }
        p.image = img.get();
        p.backend = std::move(img);
        // A headless run never makes noise on the machine it runs on, but still goes
        // through the mixer as a real run does.
        if (!std::getenv("SDL_AUDIODRIVER"))
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    } else {
        engine::SdlInput::setHints();
        // The desktop file's id names the window, so docks and task switchers match the two.
        // SDL 2 reads these from the environment, not from hints; a value already set stays.
        ::setenv("SDL_VIDEO_X11_WMCLASS", RB_APP_ID, 0);
        ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", RB_APP_ID, 0);
        auto win =
            engine::WindowBackend::create("Ragdoll Brawl", w, h, true, error, options_.fullscreen);
        if (!win) {
            fail(1, error + " (use --headless to run without a display)");
            return;
        }
        if (!win->setIcon(windowIconPng(), windowIconPngSize(), error))
            engine::logLine(error);
        // The plain pointer has to be taken before the move, which leaves win empty.
        p.window = win.get();
        p.backend = std::move(win);
    }

    if (auto mixer = engine::MixerBackend::open(error)) {
        p.audioBackend = std::move(mixer);
    } else {
        // A missing sound device does not end the run: the null backend takes its place, so the
        // AudioSystem below has a backend either way.
        engine::logLine("sound is off: " + error);
        p.audioBackend = std::make_unique<engine::NullAudioBackend>();
    }

    p.input = std::make_unique<engine::Input>(engine_);
    // A world the engine already has is only viewed. One made here belongs to parts_ and must be
    // taken out of the engine before parts_ goes; the destructor tells the cases apart by physics
    // being null.
    if (auto* existing = engine_.subsystem<engine::PhysicsWorld>()) {
        p.physicsView = std::make_unique<PhysicsDebugView>(*existing);
    } else {
        p.physics = std::make_unique<engine::PhysicsWorld>();
        engine_.addSubsystem(*p.physics);
        p.physicsView = std::make_unique<PhysicsDebugView>(*p.physics);
    }
    if (options_.trace) {
        p.trace = std::make_unique<TraceWriter>(engine_, options_.traceEvery);
        if (!p.trace->open(*options_.trace, options_.traceObjects, options_.traceFields, error)) {
            fail(2, error);
            return;
        }
    }
    p.render = std::make_unique<engine::RenderSystem>(engine_, *p.backend);
    p.render->setDebugSource(p.physicsView.get());
    p.audio = std::make_unique<engine::AudioSystem>(engine_, *p.audioBackend);
    p.audio->setMuted(options_.mute);

    // The hooks keep a reference to *parts_, which stays at one heap address, and reach into
    // render and audio. sdlInput is declared after both in Parts, so it is destroyed before them.
    if (p.window) {
        engine::WindowHooks hooks;
        hooks.quit = [this] { engine_.requestQuit(); };
        hooks.toggleFullscreen = [&p] { p.window->toggleFullscreen(); };
        hooks.toggleDebugView = [&p] { p.render->toggleDebugVisible(); };
        hooks.focusChanged = [&p](bool focused) { p.audio->setBackground(!focused); };
        p.sdlInput = std::make_unique<engine::SdlInput>(p.window->window(), std::move(hooks));
        p.input->addSource(*p.sdlInput);
    }
    if (p.script)
        p.input->addSource(*p.script);
}

// Does nothing if construction stopped before the input was made.
void Session::addInputSource(engine::InputSource& source) {
    if (parts_ && parts_->input)
        parts_->input->addSource(source);
}

// The engine shuts down while the parts still exist, and only then is an owned world unregistered,
// ahead of its destruction with parts_. After a successful run() this is the second shutdown()
// call.
Session::~Session() {
    engine_.shutdown();
    if (parts_ && parts_->physics)
        engine_.removeSubsystem(*parts_->physics);
}

// Tries a named scene, a level, a scene already active, scene 0 and last the built-in test scene.
// If both a scene and a level are given, the level is ignored.
bool Session::startScene() {
    if (options_.scene) {
        if (!engine_.loadScene(*options_.scene)) {
            fail(2, "there is no scene named '" + *options_.scene +
                        "' (built-in test scenes: render-test, input-test)");
            return false;
        }
        return true;
    }
    if (options_.level) {
        if (!engine_.hasScene(1)) {
            fail(2, "--level needs the play scene (scene 1), which the content does not have");
            return false;
        }
        std::string error;
        if (!levelStarter()) {
            fail(2, "--level: this build has no way to hand a level to the play scene yet");
            return false;
        }
        if (!levelStarter()(engine_, *options_.level, error)) {
            fail(2, "--level " + std::to_string(*options_.level) + ": " + error);
            return false;
        }
        return true;
    }
    if (engine_.activeScene() >= 0)
        return true; // the menu, loaded with the content
    if (engine_.hasScene(0))
        return engine_.loadScene(0);
    engine::logLine("no menu scene in the content; starting the test scene 'render-test'");
    return engine_.loadScene(kRenderTestScene);
}

int Session::run() {
    if (status_ != 0)
        return status_;
    Parts& p = *parts_;
    if (!startScene())
        return status_;

    const long unlimited = std::numeric_limits<long>::max();
    // Without --frames, a window runs until quit, a headless script for its own length, and any
    // other headless run for 600 frames, which is 10 seconds at 1/60.
    long frames = options_.frames.value_or(
        p.window ? unlimited : (p.script ? static_cast<long>(p.script->length()) : 600));
    // Frames count from 0, so --frames 100 ends with frame 99 and a screenshot at 100 is refused.
    // Without --frames the run is lengthened instead: a screenshot at 700 makes it 701 frames.
    if (options_.screenshotFrame && *options_.screenshotFrame >= frames) {
        if (options_.frames)
            return fail(2, "--screenshot-frame " + std::to_string(*options_.screenshotFrame) +
                               " is past the last frame (--frames " +
                               std::to_string(*options_.frames) + ")");
        frames = *options_.screenshotFrame + 1;
    }

    std::string error;
    if (options_.record) {
        // Written after startScene(), so the header names the scene that is really active; the
        // constructor takes these same values back from a script.
        engine::InputRecorder::Header h{engine_.random().seed(), engine_.activeSceneName(),
                                        p.backend->width(), p.backend->height()};
        if (!p.recorder.open(*options_.record, h, error))
            return fail(2, error);
        p.input->setRecorder([&p](const engine::FrameInput& f) { p.recorder.write(f); });
    }

    Uint64 freq = SDL_GetPerformanceFrequency(), last = SDL_GetPerformanceCounter();
    double fpsTime = 0, smoothed = kHeadlessFrameTime;
    long frame = 0;
    bool shotTaken = false, overlayShown = false;
    for (; frame < frames && !engine_.quitRequested(); ++frame) {
        Uint64 now = SDL_GetPerformanceCounter();
        double real = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        float dt = kHeadlessFrameTime;
        // The first frame has no earlier frame to measure and keeps 1/60. Later ones are capped at
        // 0.25 s, so a long stall does not become one huge step.
        if (p.window && frame > 0)
            dt = static_cast<float>(std::min(real, 0.25));
        if (p.script)
            dt = p.script->frameTime(engine_.time().frameCount, dt);

        // A scene that shows its own rate replaces the overlay, whose text is cleared once and
        // returns when the scene stops showing it.
        const bool sceneFps = sceneShowsFps_ && sceneShowsFps_();
        if (options_.showFps && sceneFps && overlayShown) {
            p.render->setOverlayText("");
            overlayShown = false;
        }
        if (options_.showFps && !sceneFps && frame > 0) {
            // Uses measured time rather than dt, so capped or scripted steps do not distort it.
            // From 16.7 ms, one 50 ms frame gives 15 + 5 = 20 ms, shown as 50 fps.
            smoothed = smoothed * 0.9 + real * 0.1;
            fpsTime += real;
            if (fpsTime >= 0.25) {
                fpsTime = 0;
                char text[64];
                std::snprintf(text, sizeof text, "%.0f fps  %.1f ms", 1.0 / smoothed,
                              smoothed * 1000.0);
                p.render->setOverlayText(text);
                overlayShown = true;
            }
        }
        // The request goes in before the frame that should be captured, and its result is checked
        // right after, so a failed write ends the run there.
        bool shotNow = options_.screenshotFrame && *options_.screenshotFrame == frame;
        if (shotNow)
            p.render->requestScreenshot(*options_.screenshot);
        engine_.runFrame(dt);
        if (shotNow) {
            shotTaken = true;
            if (!p.render->screenshotWritten())
                return fail(1, p.render->screenshotError());
        }
        if (p.window) {
            // Without vsync (a software fallback) the loop would spin; keep it near 144 Hz.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
            // The wait is cut to whole milliseconds: after 2 ms of work, 4.94 ms remain and the
            // delay is 4.
            if (spent < 1.0 / 144)
                SDL_Delay(static_cast<Uint32>((1.0 / 144 - spent) * 1000));
        }
    }
    // Reached when no screenshot frame was given, or when a quit came before it.
    if (options_.screenshot && !shotTaken) {
        // The last frame, drawn once more as it stands.
        p.render->requestScreenshot(*options_.screenshot);
        p.render->draw();
        if (!p.render->screenshotWritten())
            return fail(1, p.render->screenshotError());
    }
    if (options_.record) {
        // frame is the number of frames actually run, which is below frames after an early quit.
        p.recorder.finish(frame);
        if (p.recorder.failed())
            return fail(1, "the recording '" + *options_.record + "' could not be written fully");
    }
    if (p.trace && p.trace->failed())
        return fail(1, "the trace '" + *options_.trace + "' could not be written fully");
    engine_.shutdown();
    return 0;
}

} // namespace app
