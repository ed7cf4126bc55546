/*
 * Swings an object's scale between two limits derived from its scale at creation, reversing
 * direction whenever a limit is passed.
 */
#include "game/view/makeview.h"

#include "engine/core/SceneObject.h"

namespace game {

void makeview::describe(engine::FieldTable<makeview>& t) {
    using M = makeview;
    t.field("taille", &M::taille, "the current scale")
        .field("normaltaille", &M::normaltaille, "the scale at creation")
        .field("Maxtaille", &M::Maxtaille, "upper turning point")
        .field("Mintaille", &M::Mintaille, "lower turning point")
        .field("grow", &M::grow, "growing now")
        .field("newButtonGrwo", &M::newButtonGrwo, "flattened: height taille x 0.5 + 0.1");
}

void makeview::onCreate() {
    // Only x is read, and the steps write it to all axes, so differing y and z scales are lost.
    taille = normaltaille = object().transform().localScale().x;
    Maxtaille = normaltaille * kSwing;
    Mintaille = normaltaille / kSwing;
}

void makeview::onPhysicsStep() {
    // The scale shown on a step is the one from before that step's change.
    const float h = newButtonGrwo ? taille * 0.5f + 0.1f : taille;
    object().transform().setLocalScale({taille, h, taille});
    // For a normal scale of 1 the limits are 1.1 and about 0.909 and the step about 0.0067. The
    // limit is tested after the change, so taille can overshoot slightly before turning.
    const float d = normaltaille / kStepsPerUnit;
    if (grow) {
        taille += d;
        if (taille > Maxtaille)
            grow = false;
    } else {
        taille -= d;
        if (taille < Mintaille)
            grow = true;
    }
}

} // namespace game
