/*
 * When a bullet flies into this trigger zone, it resets the lifetime timers of the bullets in
 * flight. At start it takes the camera's controller and the weapon's holder, and a delayed call
 * then fills the bullet list. Until that call has run the list is empty, so an entry changes
 * nothing.
 */
#include "game/weapons/slowBullet.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/Names.h"
#include "game/combat/CinematicSystem.h"
#include "game/fighter/PlayerDirection.h"
#include "game/objects/DestroyInTime.h"
#include "game/weapons/arme.h"
#include "game/weapons/bullet.h"

namespace game {

void slowBullet::describe(engine::FieldTable<slowBullet>& t) {
    using S = slowBullet;
    t.field("CamSys", &S::CamSys, "slow-motion controller, found at start")
        .field("AllBullet", &S::AllBullet, "every bullet of the scene, gathered after start")
        .field("playerDir", &S::playerDir, "the weapon's holder when the zone started")
        .field("armeRal", &S::armeRal, "not read");
}

void slowBullet::onStart() {
    if (engine::SceneObject* cam = scene().find(names::MainCamera))
        CamSys = cam->getComponent<CinematicSystem>();
    // The holder is taken once: the zone serves whoever held the weapon when it started.
    if (arme* weapon = object().getComponentInParent<arme>())
        playerDir = weapon->Porteur;
    // The list is gathered once per start, 0.2 s in; a bullet created later is not in it.
    invoke("ChercheBullet", 0.2f, [this] { ChercheBullet(); });
}

void slowBullet::ChercheBullet() {
    std::vector<bullet*> found;
    scene().findObjectsOfType(found, true);
    AllBullet.assign(found.begin(), found.end());
}

void slowBullet::onTriggerEnter(engine::Collider& other) {
    PlayerDirection* holder = playerDir.get();
    // Below 1 the holder's cooldown counts as ready: 0.5 passes, 1 does not.
    if (!holder || holder->CooldownKick >= 1 || !other.object().getComponent<bullet>())
        return;
    // The timer is set, not added to, so a second entry restarts the 150 extra steps instead of
    // stacking them.
    for (auto& b : AllBullet)
        if (b && b->object().activeInHierarchy())
            if (auto* timer = b->object().getComponent<DestroyInTime>())
                timer->time = kExtraLife;
}

} // namespace game
