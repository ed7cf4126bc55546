/*
 * Fills the pool once at start; idle then searches it from the front. idle does not reserve what
 * it returns: the caller must switch the copy on before asking again, or it gets the same one, and
 * gives it back by switching it off.
 */
#include "game/flow/RepertoireObjet.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Log.h"

namespace game {

void RepertoireObjet::describe(engine::FieldTable<RepertoireObjet>& t) {
    using R = RepertoireObjet;
    t.field("bloc", &R::bloc, "the template to pool")
        .field("pooledAmount", &R::pooledAmount, "copies made, switched off, at start")
        .field("blocs", &R::blocs, "the copies, filled at start");
}

void RepertoireObjet::onStart() {
    blocs.clear();
    if (pooledAmount > 0 && !bloc) {
        engine::logLine("pool '" + object().name() + "': no template in bloc to make " +
                        std::to_string(pooledAmount) + " copies of");
        return;
    }
    // A negative amount would turn into a huge size in the cast, so it reserves 0, and the loop
    // makes no copies.
    blocs.reserve(pooledAmount > 0 ? static_cast<std::size_t>(pooledAmount) : 0);
    for (int i = 0; i < pooledAmount; ++i) {
        engine::SceneObject& copy = scene().instantiate(*bloc);
        copy.setActive(false);
        blocs.emplace_back(&copy);
    }
}

engine::SceneObject* RepertoireObjet::idle() const {
    for (const auto& b : blocs)
        if (b && !b->activeSelf())
            return b.get();
    return nullptr;
}

} // namespace game
