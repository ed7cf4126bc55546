#pragma once
// Lookups that several components make when they are created: the shared audio source on
// the camera object, and an object found by its name among those carrying one component
// type (the hit-effect objects, the shared dust objects).

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/Names.h"

#include <string_view>
#include <vector>

namespace game {

// The audio source on "Main Camera" that most sounds fall back to, or null.
inline engine::AudioSource* cameraAudioSource(const engine::Scene& scene) {
    engine::SceneObject* cam = scene.find(names::MainCamera);
    return cam ? cam->getComponent<engine::AudioSource>() : nullptr;
}

// The object named `name` that carries a T, inactive ones included, or null; among several,
// the one whose T was made first. The list it searches is kept from one lookup to the next.
template <class T>
engine::SceneObject* namedObjectWith(const engine::Scene& scene, std::string_view name) {
    // Kept between lookups: a hitbox made in play looks its effect up without allocating.
    static std::vector<T*> found;
    found.clear();
    scene.findObjectsOfType(found, true);
    for (T* c : found)
        if (c->object().name() == name)
            return &c->object();
    return nullptr;
}

} // namespace game
