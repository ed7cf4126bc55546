#include "game/objects/DestroyOnHit.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "game/Layers.h"
#include "game/objects/DestroyInTime.h"
#include "game/objects/Markers.h"
#include "game/weapons/bullet.h"

#include <algorithm>

namespace game {

void DestroyOnHit::describe(engine::FieldTable<DestroyOnHit>& t) {
    t.field("Bullet", &DestroyOnHit::Bullet, "a bullet: bounces off reflecting surfaces")
        .field("InstantDestroy", &DestroyOnHit::InstantDestroy, "vanish at once, not 0.1 s later");
}

engine::Vec2 DestroyOnHit::velocityBefore(const engine::Contact& contact) {
    // Contacts arrive after the step, when the solver has already stopped the bullet
    // against the surface; the bounce turns the flight as it was when they met. For a
    // static surface that is the contact's relative velocity; a moving one (a mirrored
    // blade) adds its own motion back.
    engine::Vec2 v = contact.relativeVelocity;
    if (contact.collider)
        if (engine::RigidBody* other = contact.collider->attachedRigidBody())
            v = v + other->velocity();
    return v;
}

void DestroyOnHit::bounce(engine::Vec2 v) {
    engine::SceneObject& me = object();
    auto* body = me.getComponent<engine::RigidBody>();
    auto* timer = me.getComponent<DestroyInTime>();
    engine::Vec2 out;
    if (me.layer() == layers::EnemyShot) {
        // An enemy shot goes straight back where it came from, as the player's.
        me.setLayer(layers::PlayerShot);
        out = v * kSendBack;
        if (auto* b = me.getComponent<bullet>())
            if (b->trajectoire)
                b->trajectoire->setActive(false);
    } else {
        // Anything else turns loose on the enemy's side, in a random direction.
        me.setLayer(layers::EnemyShot);
        const int a = random().range(-10, 10);
        const int c = random().range(-10, 10);
        const float speed = std::clamp(v.sqrMagnitude() / 20, kLooseMin, kLooseMax);
        out = engine::Vec2{static_cast<float>(a), static_cast<float>(c)}.normalized() * speed;
    }
    if (timer)
        timer->time = 0;
    if (body)
        body->setVelocity(out);
    me.transform().setRotation(engine::angleOf(out) - 90);
}

void DestroyOnHit::onContactBegin(const engine::Contact& contact) {
    if (Bullet && contact.otherObject && contact.otherObject->getComponent<reflect>()) {
        bounce(velocityBefore(contact));
        return;
    }
    if (InstantDestroy)
        object().setActive(false);
    else
        invoke("DestroyDelay", kDelay, [this] { DestroyDelay(); });
}

void DestroyOnHit::onDisable() {
    // A pending vanish belongs to the contact of this flight: a pooled bullet switched off
    // by its timer and fired again at once must not vanish in its new flight.
    cancelInvoke("DestroyDelay");
}

void DestroyOnHit::DestroyDelay() {
    object().setActive(false);
}

} // namespace game
