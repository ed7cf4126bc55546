// The slow-motion controller on "Main Camera": hits store a strength and a duration here
// and it counts the duration down, switching the slow-motion screen effect off and the
// shared audio pitch back to normal at the end. A request never changes the time scale.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"

namespace game {

class CinematicSystem : public engine::Component {
public:
    float SlowPower = 0;                              // strength of the last request; stored only
    int SlowTime = 0;                                 // physics steps left of the current effect
    engine::Handle<engine::SceneObject> EffectorTime; // the slow-motion effect object
    engine::Handle<engine::AudioSource> source;       // pitch restored to 1 at the end

    static void describe(engine::FieldTable<CinematicSystem>& t);
    void onPhysicsStep() override;

    // The request that hits make after setting SlowTime and SlowPower. It has no action of
    // its own: the game runs at normal speed through hits.
    void StopTime() {}
};

} // namespace game
