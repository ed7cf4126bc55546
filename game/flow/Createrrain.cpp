/*
 * Makes enemies where the spawner stands, in two stages. onStart settles the mode of an Endless
 * spawner and draws how many enemy types it may use; CreaBlocs relies on both, so it has to run
 * after onStart. Each call of CreaBlocs makes a further group, since nothing stops a repeat.
 */
#include "game/flow/Createrrain.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Log.h"

namespace game {

namespace {
// Spawn rolls include both ends: 1..8 types, 0..2 enemies.
int rollBoth(engine::Random& r, int lo, int hi) {
    return r.range(lo, hi + 1);
}
} // namespace

void Createrrain::describe(engine::FieldTable<Createrrain>& t) {
    using C = Createrrain;
    t.field("blocPoolPosition", &C::blocPoolPosition, "not used")
        .field("Offset", &C::Offset, "not used")
        .field("fireTime", &C::fireTime, "not used")
        .field("bloc", &C::bloc, "Level mode: the template to make")
        .field("pooledAmount", &C::pooledAmount, "how many to make")
        .field("blocs", &C::blocs, "not used")
        .field("ModeLevel", &C::ModeLevel, "makes pooledAmount copies of bloc")
        .field("LastTrigger", &C::LastTrigger, "Endless: never makes zero")
        .field("ModeEndless", &C::ModeEndless, "makes 0..2 of the first DifficultyLevel types")
        .field("EnnemyType", &C::EnnemyType, "Endless enemy templates (8 or more)")
        .field("DifficultyLevel", &C::DifficultyLevel, "Endless: types drawn from, 1..8");
}

void Createrrain::onStart() {
    // Endless wins when both modes are set: clearing ModeLevel, which is true by default, keeps
    // CreaBlocs from making the fixed group as well.
    if (ModeEndless) {
        ModeLevel = false;
        DifficultyLevel = rollBoth(random(), 1, 8);
    }
}

void Createrrain::CreaBlocs() {
    const engine::Vec3 at = object().transform().position();
    const float turn = object().transform().rotation();
    if (ModeLevel && bloc)
        for (int i = 0; i < pooledAmount; ++i)
            scene().instantiate(*bloc, at, turn);
    if (ModeEndless) {
        int count = rollBoth(random(), 0, 2);
        // Rolls of 0 and 1 both give one enemy here, and a roll of 2 still gives two.
        if (count == 0 && LastTrigger)
            count = 1;
        pooledAmount = count;
        for (int i = 0; i < count; ++i) {
            const int type = rollBoth(random(), 0, DifficultyLevel - 1);
            const float u = random().range(-6.0f, 2.0f);
            // The list may be shorter than the range drawn from, or hold empty entries. Such a
            // draw is logged and skipped, so fewer than pooledAmount enemies can appear.
            if (type < 0 || type >= static_cast<int>(EnnemyType.size()) || !EnnemyType[type]) {
                engine::logLine("spawner '" + object().name() + "': no enemy type " +
                                std::to_string(type));
                continue;
            }
            // With u between -6 and 2, the enemy's x lies from 3 below to 5 above the spawner's.
            scene().instantiate(*EnnemyType[type], at + engine::Vec3{3 + u, 0, 0}, turn);
        }
    }
}

} // namespace game
