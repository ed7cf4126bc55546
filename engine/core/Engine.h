// The frame loop and the services every component reaches: the scene, time, the random
// generator, the scene registry and the subsystems (physics, drawing, audio, input) that
// plug into the loop.
#pragma once

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A part of the engine that takes part in the frame loop. Every hook is optional.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    // Start of a frame, before any step: read input.
    virtual void beginFrame() {}
    // One fixed step of the world, between the physics-step callbacks and the contact
    // callbacks.
    virtual void stepWorld(float /*dt*/) {}
    // After the world step: deliver contact and trigger events.
    virtual void afterStep() {}
    // After the after-frame callbacks: draw.
    virtual void draw() {}
    // End of frame, after destruction and scene loads.
    virtual void endFrame() {}
    // A scene was just loaded (before its objects got their first step).
    virtual void sceneLoaded() {}
};

// Stops the game where it stands, for a while, without the game seeing it (a replay of
// what just happened). While a hold is in force, a frame reads input (the subsystems'
// beginFrame), calls heldFrame with its real time step, draws and ends: no game time
// passes, nothing steps, no component callback or scheduled call runs, nothing is freed
// and no scene loads. The game's own frames on either side are whole and the same as
// without the hold.
class FrameHold {
public:
    virtual ~FrameHold() = default;
    virtual void heldFrame(float realDt) = 0;
};

// Fills the scene with the objects of one scene (from content or from code).
using SceneBuilder = std::function<void(Engine&)>;

class Engine {
public:
    explicit Engine(std::uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Destroys every object (with their destroyed callbacks). Call it before tearing down
    // subsystems that components still talk to.
    void shutdown();

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    Random& random() { return random_; }

    // Subsystems are called in the order they were added; the engine does not own them.
    void addSubsystem(Subsystem& s);
    void removeSubsystem(Subsystem& s);
    template <class T> T* subsystem() const {
        for (auto* s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s))
                return t;
        return nullptr;
    }

    // Scene registry.
    void registerScene(int number, std::string name, SceneBuilder builder);
    bool hasScene(int number) const;
    int sceneNumber(std::string_view name) const; // -1 when unknown
    // Loads at the end of the current frame (or at once from outside a frame). Returns
    // false for an unknown scene.
    bool loadScene(int number);
    bool loadScene(std::string_view name);
    void reloadActiveScene();
    int activeScene() const { return activeScene_; }
    const std::string& activeSceneName() const;

    // One frame of `realDt` seconds: input, fixed steps, frame callbacks, scheduled calls,
    // after-frame callbacks, drawing, destruction and a pending scene load.
    void runFrame(float realDt);
    bool inFrame() const { return inFrame_; }

    // Starts (or, with nullptr, ends) a hold from the next frame on; a hold set during a
    // frame never cuts that frame short. Whoever sets one clears it before it goes away.
    void setHold(FrameHold* hold) { nextHold_ = hold; }
    // The hold in force this frame.
    FrameHold* hold() const { return hold_; }
    // Frames held so far (they count in Time::frameCount too).
    std::int64_t heldFrames() const { return heldFrames_; }

    // Quit request (from the game or the window); the app's loop stops.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    void performLoad(int number);
    void runHeldFrame(float realDt);

    std::unique_ptr<Scene> scene_;
    Time time_;
    Random random_;
    std::vector<Subsystem*> subsystems_;
    struct SceneEntry {
        int number;
        std::string name;
        SceneBuilder builder;
    };
    std::vector<SceneEntry> scenes_;
    int activeScene_ = -1;
    std::optional<int> pendingLoad_;
    double accumulator_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    FrameHold* hold_ = nullptr;
    FrameHold* nextHold_ = nullptr;
    std::int64_t heldFrames_ = 0;
};

} // namespace engine
