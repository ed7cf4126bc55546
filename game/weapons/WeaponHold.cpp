#include "game/weapons/WeaponHold.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/fighter/PlayerDirection.h"
#include "game/weapons/arme.h"

namespace game::weaponHold {

namespace {

// Switched off, the weapon leaves the simulation, so placing it at the hand is a clean
// jump and the hinge (re)connects at that pose when it comes back.
void placeAtHand(PlayerDirection& holder, engine::SceneObject& weapon) {
    if (engine::RigidBody* hand = holder.rb.get()) {
        weapon.transform().setPosition(hand->object().transform().position());
        weapon.transform().setRotation(hand->object().transform().rotation());
    }
}

void setCollider(engine::SceneObject& weapon, bool on) {
    if (auto* col = weapon.getComponent<engine::Collider>())
        col->setEnabled(on);
}

} // namespace

bool take(PlayerDirection& holder, arme& weapon) {
    engine::SceneObject& obj = weapon.object();
    auto* joint = obj.getComponent<engine::HingeJoint>();
    if (!joint)
        return false;
    holder.PosArme = true;
    holder.RangeWeapon = weapon;
    weapon.Equiped = true;
    obj.setTag(tags::Untagged);
    weapon.Porteur = holder;
    obj.setLayer(holder.Ally ? layers::PlayerHit : layers::EnemyHit);
    holder.JointArme = joint;
    holder.LimitArme = joint->limits();

    obj.setActive(false);
    joint->setConnectedBody(holder.rb.get());
    if (weapon.rb)
        weapon.rb->setMass(weapon.mass);
    placeAtHand(holder, obj);
    joint->setEnabled(true);
    joint->setUseLimits(true);
    joint->setLimits(holder.LimitArme);
    if (weapon.rangeWeapon)
        setCollider(obj, false); // a held firearm does not collide
    obj.setActive(true);
    return true;
}

void release(PlayerDirection& holder, Release how) {
    arme* weapon = holder.RangeWeapon.get();
    if (holder.Joueur) {
        if (holder.ShootButton)
            holder.ShootButton->setActive(false);
    }
    if (holder.Viseur)
        holder.Viseur->setActive(false);
    holder.PosArme = false;
    if (how == Release::Throw)
        holder.speed = kSpeedAfterThrow;
    engine::HingeJoint* joint = holder.JointArme.get();
    if (!joint)
        return; // the holding was never connected: nothing hangs from the hand
    engine::SceneObject& obj = joint->object();
    // The hinge's object is the weapon that hangs from the hand, whatever a later take
    // attempt left in RangeWeapon.
    if (auto* held = obj.getComponent<arme>())
        weapon = held;
    engine::RigidBody* body = obj.getComponent<engine::RigidBody>();
    if (how == Release::Drop && body)
        body->setVelocity({0, 0});
    if (weapon) {
        weapon->Equiped = false;
        weapon->SlowActive = false;
        if (how == Release::Drop)
            weapon->TimeStopDegat = kDropCountdown;
    }
    obj.setLayer(holder.Ally ? layers::PlayerShot : layers::EnemyShot);
    joint->setEnabled(false);
    joint->setUseLimits(false);
    obj.setActive(false);
    placeAtHand(holder, obj);
    if (weapon && weapon->rangeWeapon)
        setCollider(obj, true);
    obj.setActive(true);
    joint->setConnectedBody(nullptr);

    if (how == Release::Throw && body) {
        body->addImpulse(holder.direction2 * kThrowImpulse);
        body->addAngularImpulse(holder.direction2.x * kThrowSpin);
        body->setMass(kThrownMass);
    }
}

} // namespace game::weaponHold
