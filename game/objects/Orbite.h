// A body that circles a centre at a fixed radius (a saw or a ball on an invisible arm). Its
// direction is drawn once at start: four times in ten it turns the other way.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class Orbite : public engine::Component {
public:
    float distance = 0; // orbit radius
    int sens = 0;       // the draw in -5..4 that decided the direction
    engine::Handle<engine::SceneObject> CentreOrbite;
    float time = 0;            // current angle, radians; 0 stands straight above the centre
    float vitesseRotation = 0; // radians added per physics step

    static void describe(engine::FieldTable<Orbite>& t);
    void onStart() override;
    void onPhysicsStep() override;
};

} // namespace game
