// The F1 debug view of the physics world: collider outlines coloured by kind (static, awake,
// asleep, trigger), joint anchors and the contact points of the last step.
#pragma once

#include "engine/render/DebugDraw.h"

namespace engine {
class PhysicsWorld;
}

namespace app {

class PhysicsDebugView : public engine::DebugDrawSource {
public:
    explicit PhysicsDebugView(engine::PhysicsWorld& world) : world_(world) {}
    void debugDraw(engine::DebugCanvas& canvas) override;

private:
    engine::PhysicsWorld& world_;
};

} // namespace app
