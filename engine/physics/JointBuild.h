// What a joint type needs to make its Box2D joint: the world, the two bodies and the pose
// captured at the first creation. Included only by this folder's sources.
#pragma once

#include "engine/physics/WorldImpl.h"

namespace engine::physics_detail {

struct JointBodies {
    b2World& world;
    b2Body* connected; // body A: the connected body, or the world anchor
    b2Body* own;       // body B: the joint's own body
    b2Vec2 localAnchorConnected;
    b2Vec2 localAnchorOwn;
    float referenceAngle; // radians, own minus connected
    bool collideConnected;

    // The fields every Box2D joint definition shares.
    template <class Def> void fill(Def& d) const {
        d.bodyA = connected;
        d.bodyB = own;
        d.localAnchorA = localAnchorConnected;
        d.localAnchorB = localAnchorOwn;
        d.collideConnected = collideConnected;
    }
};

} // namespace engine::physics_detail
