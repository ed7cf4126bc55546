// A headless run of a content scene with the real fighter templates: physics, input and
// the content library, a fixed seed and fixed 0.02 s frames (one physics step a frame).
#pragma once

#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"

#include <memory>
#include <string>

namespace testing_support {

class Sandbox {
public:
    explicit Sandbox(const std::string& scene = "sandbox", std::uint64_t seed = 1);
    ~Sandbox();

    engine::Engine engine;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::Input> input;
    std::unique_ptr<engine::ContentLibrary> content;

    engine::Scene& scene() { return engine.scene(); }
    engine::SceneObject& object(const std::string& path);
    // Runs frames of one physics step each with the stick held.
    void run(int frames, engine::Vec2 stick = {});
};

} // namespace testing_support
