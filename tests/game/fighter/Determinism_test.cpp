// Same seed and same input, same run: the state of every object after a scripted stretch
// of play hashes the same twice in a row.
#include "Sandbox.h"

#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace engine;

namespace {

std::uint64_t mix(std::uint64_t h, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

std::uint64_t stateHash(Scene& scene) {
    std::uint64_t h = 14695981039346656037ull;
    for (SceneObject* root : scene.roots())
        root->forEachInHierarchy([&h](SceneObject& o) {
            Vec3 p = o.transform().position();
            h = mix(mix(mix(h, p.x), p.y), o.transform().rotation());
            h = mix(h, o.activeSelf() ? 1.0f : 0.0f);
        });
    return h;
}

std::uint64_t scriptedRun() {
    testing_support::Sandbox s("sandbox", 42);
    s.run(60);
    s.run(120, {1, 0});
    s.run(30, {0, -1});
    s.run(60, {-0.7f, 0.7f});
    return stateHash(s.scene());
}

} // namespace

TEST(Determinism, TheSameScriptedRunGivesTheSameState) {
    const std::uint64_t first = scriptedRun();
    EXPECT_EQ(scriptedRun(), first);
}
