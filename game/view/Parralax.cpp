/*
 * Moves a background layer each physics step, first by a drift taken from the camera's movement
 * since the last step, then by a jump of one tile width when it has strayed too far from the
 * followed object. The two parts are independent: either runs without the other's object.
 */
#include "game/view/Parralax.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/Names.h"

#include <cmath>

namespace game {

void Parralax::describe(engine::FieldTable<Parralax>& t) {
    using P = Parralax;
    t.field("Camera", &P::Camera, "\"Main Camera\", taken at creation")
        .field("ActualCamPos", &P::ActualCamPos, "the camera at this step")
        .field("PastCamPos", &P::PastCamPos, "the camera at the previous step")
        .field("Speed", &P::Speed, "drift against the camera; negative follows it")
        .field("ObjectSuivre", &P::ObjectSuivre, "the object the layer wraps around")
        .field("ancientPos", &P::ancientPos, "the layer's x after this step's drift")
        .field("quad", &P::quad, "tile width, world units")
        .field("ObjectSuivreNom", &P::ObjectSuivreNom,
               "while ObjectSuivre is empty: the scene object of this name (\"Main Camera\")");
}

void Parralax::onCreate() {
    Camera = scene().find(names::MainCamera);
    // An object already set takes precedence; the name is only looked up when there is none.
    if (!ObjectSuivre && !ObjectSuivreNom.empty())
        ObjectSuivre = scene().find(ObjectSuivreNom);
}

void Parralax::onPhysicsStep() {
    engine::Transform& t = object().transform();
    if (Camera) {
        PastCamPos = ActualCamPos;
        ActualCamPos = Camera->transform().position().xy();
        // With Speed 10 and a 0.02 s step, a camera move of +2 shifts the layer by -0.4.
        const engine::Vec2 drift = (PastCamPos - ActualCamPos) * (Speed * time().fixedDeltaTime);
        const engine::Vec3 p = t.position();
        t.setPosition(engine::Vec3{p.x + drift.x, p.y + drift.y, p.z});
    }
    ancientPos = t.position().x;
    if (!ObjectSuivre)
        return;
    const float followed = ObjectSuivre->transform().position().x;
    // With quad 20 and the followed object at 0, a layer at 11 jumps to -9. At most one tile is
    // covered per step.
    if (std::abs(ancientPos - followed) > quad * 0.5f) {
        const engine::Vec3 p = t.position();
        const float jump = ancientPos > followed ? -quad : quad;
        t.setPosition(engine::Vec3{p.x + jump, p.y, p.z});
    }
}

} // namespace game
