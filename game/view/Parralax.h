// A parallax background layer: drifts against the camera's movement at its own speed and
// jumps by one tile width to stay around a followed object, so a short strip of
// background repeats endlessly. A level's layout cannot point at the play scene's camera, so
// it names the object to wrap around instead (`ObjectSuivreNom`, "Main Camera").
#pragma once

#include "engine/core/ComponentType.h"

#include <string>

namespace game {

class Parralax : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    H<engine::SceneObject> Camera;       // "Main Camera", taken at creation
    engine::Vec2 ActualCamPos;           // the camera at this step
    engine::Vec2 PastCamPos;             // the camera at the previous step
    float Speed = 0;                     // drift factor; negative follows the camera
    H<engine::SceneObject> ObjectSuivre; // the object the layer wraps around
    float ancientPos = 0;                // the layer's x after this step's drift
    float quad = 0;                      // tile width, world units
    std::string ObjectSuivreNom;         // the object to wrap around, by name, while unset

    static void describe(engine::FieldTable<Parralax>& t);
    void onCreate() override;
    void onPhysicsStep() override;
};

} // namespace game
