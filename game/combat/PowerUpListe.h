// The drop list on the level's object tagged "PowerUp": the life, grow and coin pick-ups
// that a dying fighter may release.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class PowerUpListe : public engine::Component {
public:
    engine::Handle<engine::SceneObject> Vie;  // life pick-up
    engine::Handle<engine::SceneObject> Big;  // grow pick-up
    engine::Handle<engine::SceneObject> Coin; // coin pick-up

    static void describe(engine::FieldTable<PowerUpListe>& t) {
        t.field("Vie", &PowerUpListe::Vie)
            .field("Big", &PowerUpListe::Big)
            .field("Coin", &PowerUpListe::Coin);
    }
};

} // namespace game
