/*
 * Adds the physics components to the global component registry, each under a text name.
 */
#include "engine/physics/RegisterPhysics.h"

#include "engine/core/ComponentType.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/EdgeCollider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PointEffector.h"
#include "engine/physics/PolygonCollider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

// The registry is given each type together with its name, so a new physics component needs its own
// line here. The collider base class is not added, only the five shapes derived from it.
void registerPhysicsComponents() {
    auto& r = ComponentRegistry::global();
    r.add<RigidBody>("RigidBody");
    r.add<BoxCollider>("BoxCollider");
    r.add<CircleCollider>("CircleCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<PolygonCollider>("PolygonCollider");
    r.add<EdgeCollider>("EdgeCollider");
    r.add<HingeJoint>("HingeJoint");
    r.add<DistanceJoint>("DistanceJoint");
    r.add<FixedJoint>("FixedJoint");
    r.add<PointEffector>("PointEffector");
    r.add<CollisionGroup>("CollisionGroup");
}

} // namespace engine
