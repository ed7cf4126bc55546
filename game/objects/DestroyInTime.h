// Switches its object off a fixed number of physics steps after it was switched on, or
// destroys it: the lifetime of kick hitboxes, dust, hit effects, trails and bullets.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"

namespace game {

class DestroyInTime : public engine::Component {
public:
    int time = 0;            // physics steps since the object was last enabled
    int timeToDesactive = 0; // lifetime in physics steps; 0 or less acts as 1
    bool DestroyPerma = false;

    static void describe(engine::FieldTable<DestroyInTime>& t);
    void onEnable() override;
    void onPhysicsStep() override;
};

} // namespace game
