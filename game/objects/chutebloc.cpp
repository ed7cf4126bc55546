#include "game/objects/chutebloc.h"

#include "engine/core/SceneObject.h"

namespace game {

void chutebloc::describe(engine::FieldTable<chutebloc>& t) {
    t.field("time", &chutebloc::time, "current size")
        .field("ShieldBase", &chutebloc::ShieldBase, "full size; the own x scale after start")
        .field("lowShield", &chutebloc::lowShield, "shrink per physics step");
}

void chutebloc::onEnable() {
    time = ShieldBase;
}

void chutebloc::onStart() {
    // The enabling before this start already loaded the designer's value: the first shrink
    // starts from it, later ones from the block's own size.
    ShieldBase = object().transform().localScale().x;
}

void chutebloc::onPhysicsStep() {
    if (!(time > 0))
        return;
    object().transform().setLocalScale({time, time, time});
    time -= lowShield;
    if (time < kGone)
        object().setActive(false);
}

} // namespace game
