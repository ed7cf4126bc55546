/*
 * Splits the release in two: the contact only sets Production, and the next onFrame does the work.
 * The spawners it calls are those gathered by onStart.
 */
#include "game/flow/TriggerAppaMonster.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/Layers.h"

namespace game {

void TriggerAppaMonster::describe(engine::FieldTable<TriggerAppaMonster>& t) {
    using T = TriggerAppaMonster;
    t.field("Object", &T::Object, "objects switched on at the release")
        .field("createurObject", &T::createurObject, "spawners here and below, found at start")
        .field("ObjetEnleve", &T::ObjetEnleve, "objects switched off at the release")
        .field("Production", &T::Production, "the player has entered");
}

void TriggerAppaMonster::onStart() {
    std::vector<Createrrain*> found;
    object().getComponentsInChildren(found);
    createurObject.assign(found.begin(), found.end());
}

void TriggerAppaMonster::onTriggerEnter(engine::Collider& other) {
    if (other.object().layer() == layers::PlayerBody)
        Production = true;
}

void TriggerAppaMonster::onFrame() {
    if (!Production)
        return;
    for (auto& o : Object)
        if (o)
            o->setActive(true);
    for (auto& s : createurObject)
        if (s)
            s->CreaBlocs();
    // Handled last, so an object listed in both Object and ObjetEnleve ends up switched off.
    for (auto& o : ObjetEnleve)
        if (o)
            o->setActive(false);
    // Production is not reset, so removing the object is what keeps the release from repeating. It
    // also takes away the trigger that NextLevelDoor looks for before opening.
    scene().destroy(object());
}

} // namespace game
