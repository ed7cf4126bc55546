// An object held at a fixed distance from a centre along a fighter's aim, as if moved by
// thought: it swings round the centre wherever the fighter steers, and sits on the centre
// while the fighter does not steer.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class PlayerDirection;

class Telk : public engine::Component {
public:
    engine::Handle<PlayerDirection> playerDir; // whose aim (`direction2`) is followed
    float Distance = 0;                        // from the centre along the aim
    engine::Handle<engine::SceneObject> CentreOrbite;

    static void describe(engine::FieldTable<Telk>& t);
    void onPhysicsStep() override;
};

} // namespace game
