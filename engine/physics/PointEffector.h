// An area force around its object: on every physics step while it runs, it pushes (positive
// magnitude) or pulls (negative) every body whose colliders overlap one of the trigger
// colliders on its own object.
#pragma once

#include "engine/core/ComponentType.h"

#include <cstdint>

namespace engine {

class PhysicsWorld;
namespace physics_detail {
class WorldImpl;
}

enum class EffectorForceMode : std::uint8_t { Constant, InverseLinear, InverseSquared };

class PointEffector : public Component {
public:
    static void describe(FieldTable<PointEffector>& t);

    float forceMagnitude = 0;
    EffectorForceMode forceMode = EffectorForceMode::Constant;
    // Distances are multiplied by this before the inverse modes divide by them.
    float distanceScale = 1;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroyed() override;

private:
    friend class physics_detail::WorldImpl;
    PhysicsWorld* world_ = nullptr;
    int index_ = -1;
};

} // namespace engine
