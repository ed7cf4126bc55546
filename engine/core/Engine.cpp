/*
 * Runs the game frame by frame and switches scenes between the frames' work. runFrame advances the
 * clock, takes as many fixed steps as the accumulated time covers, then runs the frame callbacks
 * and drawing, and frees objects before it performs a pending load. loadScene either loads at once
 * or leaves a number in pendingLoad_, depending on whether a frame or a batch is open. A hold
 * replaces the whole frame with a shorter one that leaves game time, the accumulator and any
 * pending load untouched.
 */
#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

Engine::Engine(std::uint64_t seed) : scene_(std::make_unique<Scene>(*this)), random_(seed) {}

Engine::~Engine() {
    shutdown();
}

void Engine::shutdown() {
    if (scene_)
        scene_->clearAll();
    hold_ = nextHold_ = nullptr;
}

void Engine::addSubsystem(Subsystem& s) {
    if (std::find(subsystems_.begin(), subsystems_.end(), &s) == subsystems_.end())
        subsystems_.push_back(&s);
}

// The frame loop walks this vector directly, so add and remove subsystems between frames, not from
// one of their hooks.
void Engine::removeSubsystem(Subsystem& s) {
    std::erase(subsystems_, &s);
}

void Engine::registerScene(int number, std::string name, SceneBuilder builder) {
    for (auto& e : scenes_)
        if (e.number == number) {
            // A number has one entry; registering it again replaces the name and builder.
            e.name = std::move(name);
            e.builder = std::move(builder);
            return;
        }
    scenes_.push_back({number, std::move(name), std::move(builder)});
}

bool Engine::hasScene(int number) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [&](auto& e) { return e.number == number; });
}

int Engine::sceneNumber(std::string_view name) const {
    for (auto& e : scenes_)
        if (e.name == name)
            return e.number;
    return -1;
}

const std::string& Engine::activeSceneName() const {
    // Static because the caller gets a reference that must outlive this call.
    static const std::string none;
    for (auto& e : scenes_)
        if (e.number == activeScene_)
            return e.name;
    return none;
}

// There is one pending slot, so the last of several requests in a frame wins.
bool Engine::loadScene(int number) {
    if (!hasScene(number))
        return false;
    // Inside a frame, or from a scene builder (a batch is open), the load waits for the end
    // of the frame so nothing is freed under the caller.
    if (inFrame_ || scene_->inBatch())
        pendingLoad_ = number;
    else
        performLoad(number);
    return true;
}

bool Engine::loadScene(std::string_view name) {
    int n = sceneNumber(name);
    return n >= 0 && loadScene(n);
}

void Engine::reloadActiveScene() {
    if (activeScene_ >= 0)
        loadScene(activeScene_);
}

// activeScene_ changes before the builder runs, so the builder already sees its own number.
// Subsystems hear of the load only once the batch is closed.
void Engine::performLoad(int number) {
    scene_->clearForLoad();
    activeScene_ = number;
    for (auto& e : scenes_)
        if (e.number == number) {
            scene_->beginBatch();
            if (e.builder)
                e.builder(*this);
            scene_->endBatch();
            break;
        }
    for (auto* s : subsystems_)
        s->sceneLoaded();
}

void Engine::runHeldFrame(float realDt) {
    time_.unscaledDeltaTime = realDt;
    time_.realtime += realDt;
    // Kept and put back after the hold, so the game finds the deltaTime of its last own frame.
    const float gameDt = time_.deltaTime;
    time_.deltaTime = 0;
    for (auto* s : subsystems_)
        s->beginFrame();
    hold_->heldFrame(realDt);
    for (auto* s : subsystems_)
        s->draw();
    for (auto* s : subsystems_)
        s->endFrame();
    time_.deltaTime = gameDt;
    ++time_.frameCount;
    ++heldFrames_;
}

void Engine::runFrame(float realDt) {
    if (realDt < 0)
        realDt = 0;
    // A hold starts and ends between frames, so the game's frames stay whole.
    hold_ = nextHold_;
    if (hold_) {
        // Set for held frames too: a load requested from heldFrame stays pending until the end of
        // the first frame without a hold.
        inFrame_ = true;
        runHeldFrame(realDt);
        inFrame_ = false;
        return;
    }
    inFrame_ = true;
    time_.unscaledDeltaTime = realDt;
    time_.realtime += realDt;
    // A long frame (a stall, a breakpoint) adds at most maximumDeltaTime of game time.
    float dt = std::min(realDt * time_.timeScale, time_.maximumDeltaTime);
    time_.deltaTime = dt;
    time_.time += dt;

    for (auto* s : subsystems_)
        s->beginFrame();

    // Time short of a full step carries over. With a step of 0.02, a dt of 0.05 gives two steps
    // and leaves 0.01; another 0.05 then gives three. The small tolerance keeps rounding from
    // pushing a due step into the next frame.
    accumulator_ += dt;
    // Pausing inside a step (time scale 0) stops the remaining steps of this frame.
    while (time_.timeScale > 0 && time_.fixedDeltaTime > 0 &&
           accumulator_ + 1e-7 >= time_.fixedDeltaTime) {
        // Read once, so a callback that changes fixedDeltaTime affects the next step and not this
        // one.
        float step = time_.fixedDeltaTime;
        accumulator_ -= step;
        time_.inFixedStep = true;
        scene_->dispatchPhysicsStep();
        for (auto* s : subsystems_)
            s->stepWorld(step);
        time_.fixedTime += step;
        ++time_.fixedStepCount;
        for (auto* s : subsystems_)
            s->afterStep();
        time_.inFixedStep = false;
    }
    // A paused game drops the leftover, so resuming starts with an empty accumulator.
    if (time_.timeScale <= 0)
        accumulator_ = 0;

    scene_->dispatchFrame();
    scene_->runScheduledCalls(time_.time);
    scene_->dispatchAfterFrame();
    for (auto* s : subsystems_)
        s->draw();
    scene_->freeDestroyed();
    if (pendingLoad_) {
        // The slot is emptied before loading, so a scene requested by the builder itself survives
        // and loads at the end of the next game frame.
        int n = *pendingLoad_;
        pendingLoad_.reset();
        performLoad(n);
    }
    for (auto* s : subsystems_)
        s->endFrame();
    ++time_.frameCount;
    inFrame_ = false;
}

} // namespace engine
