// What a touch at a screen position lands on, as the menus find their buttons: the main
// camera turns the position into a world point and the physics point query gives the
// collider there. Null when there is no camera, no physics or no collider.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace game {

inline engine::SceneObject* touchedObject(engine::Engine& engine, engine::Vec3 screenPosition) {
    engine::Camera* cam = engine::Camera::main(engine.scene());
    auto* world = engine.subsystem<engine::PhysicsWorld>();
    if (!cam || !world)
        return nullptr;
    const engine::Vec3 p = cam->screenToWorldPoint(screenPosition);
    engine::Collider* hit = world->pointQuery({p.x, p.y});
    return hit ? &hit->object() : nullptr;
}

} // namespace game
