/*
 * Eases the reticle toward a point at Distance from the centre body along the firearm's aim. It
 * runs after the frame and reads the aim afresh each time.
 */
#include "game/view/Viseur.h"

#include "engine/core/SceneObject.h"
#include "game/fighter/PlayerDirection.h"
#include "game/weapons/arme.h"

namespace game {

void Viseur::describe(engine::FieldTable<Viseur>& t) {
    t.field("Distance", &Viseur::Distance, "from the centre, world units")
        .field("CentreOrbite", &Viseur::CentreOrbite, "the body it floats around")
        .field("SpriteViseur", &Viseur::SpriteViseur, "own sprite, taken at creation")
        .field("playerDir", &Viseur::playerDir, "this frame's aim")
        .field("dir", &Viseur::dir, "the player's controller");
}

void Viseur::onCreate() {
    SpriteViseur = object().getComponent<engine::SpriteRenderer>();
}

void Viseur::onAfterFrame() {
    // Without a controller or a firearm the last aim is kept, so the reticle holds its direction
    // around the body.
    if (dir && dir->RangeWeapon)
        playerDir = dir->RangeWeapon->direction;
    if (!CentreOrbite)
        return;
    const engine::Vec3 c = CentreOrbite->transform().position();
    const engine::Vec3 target{c.x + playerDir.x * Distance, c.y + playerDir.y * Distance, c.z};
    engine::Transform& t = object().transform();
    const engine::Vec3 here = t.position();
    // Two passes of 0.2 leave 0.8 x 0.8 = 0.64 of the way: a gap of 10 becomes 8, then 6.4.
    const engine::Vec3 once = engine::lerp(here, target, kEase);
    // The reticle keeps its own depth so it draws in front of the fighter.
    const engine::Vec3 twice = engine::lerp(once, target, kEase);
    t.setPosition(engine::Vec3{twice.x, twice.y, here.z});
}

} // namespace game
