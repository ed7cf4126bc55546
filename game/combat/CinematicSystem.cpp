/*
 * Counts a duration down in physics steps and undoes the slow-motion effect when it runs out,
 * switching the effect object off and setting the audio pitch back to 1.
 */
#include "game/combat/CinematicSystem.h"

#include "engine/core/SceneObject.h"

namespace game {

void CinematicSystem::describe(engine::FieldTable<CinematicSystem>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    using C = CinematicSystem;
    t.field("SlowPower", &C::SlowPower)
        .field("SlowTime", &C::SlowTime, R::count(L::kSteps))
        .field("EffectorTime", &C::EffectorTime, "slow-motion effect, off at the end")
        .field("source", &C::source, "shared audio source, pitch back to 1 at the end");
}

void CinematicSystem::onPhysicsStep() {
    // Only the decrement from 1 to 0 ends the effect: a request of 0 steps ends nothing.
    if (SlowTime > 0) {
        --SlowTime;
        if (SlowTime == 0) {
            // Each handle is tested on its own, so an empty one does not keep the other from being
            // restored.
            if (EffectorTime)
                EffectorTime->setActive(false);
            if (source)
                source->pitch = 1;
        }
    }
}

} // namespace game
