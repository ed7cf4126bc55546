/*
 * Turns the contacts of one body part into lost life on the UnitLife fetched at creation. A
 * contact off the ground layer first passes beginTouch, which drops repeats using touches_;
 * onContactEnd finds the same entry through toucher and lowers its count. The rest depends on
 * Kick: a part without one can lose life and be stunned, a part with an inactive one only loses
 * life to such hits, and a kicking part loses none but moves the camera and throws props.
 */
#include "game/combat/Hp.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/combat/FighterParts.h"
#include "game/combat/Markers.h"
#include "game/combat/UnitLife.h"
#include "game/fighter/PlayerDirection.h"
#include "game/view/Cam.h"
#include "game/weapons/bullet.h"

namespace game {

void Hp::describe(engine::FieldTable<Hp>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("UnitCharacteristique", &Hp::UnitCharacteristique)
        .field("RatioDegat", &Hp::RatioDegat, R::nonNegative(1000))
        .field("Kick", &Hp::Kick)
        .field("cameraFocus", &Hp::cameraFocus, "camera pointed at what a kick touched")
        .field("CentreCorpsOpposant", &Hp::CentreCorpsOpposant, "central body pushed by hits")
        .field("CentreCorpsOpposant2", &Hp::CentreCorpsOpposant2, "second central body")
        .field("joueur", &Hp::joueur)
        .field("dirPlayer", &Hp::dirPlayer);
}

void Hp::onCreate() {
    if (UnitCharacteristique)
        HpUnit_ = UnitCharacteristique->getComponent<UnitLife>();
}

UnitLife* Hp::life() const {
    return HpUnit_.get();
}

void Hp::focus(int frames, engine::SceneObject& hit) {
    if (!cameraFocus)
        return;
    cameraFocus->focusOn(hit, frames);
}

namespace {

// A fighter's body, or a loose body (a free weapon, a corpse).
bool bodyLayer(int layer) {
    return layer == layers::PlayerBody || layer == layers::EnemyBody || layer == layers::Neutral;
}

} // namespace

engine::Object* Hp::toucher(const engine::Contact& contact) {
    engine::SceneObject* other = contact.otherObject;
    if (other && bodyLayer(other->layer()))
        return &other->root();
    return contact.collider;
}

bool Hp::beginTouch(engine::Object* by, bool body) {
    // A contact with nothing to identify it cannot be remembered, so it counts as new.
    if (!by)
        return true;
    const std::int64_t now = time().fixedStepCount;
    Touch* slot = nullptr;
    for (Touch& t : touches_)
        if (t.by.get() == by) {
            slot = &t;
            break;
        }
    if (slot) {
        // If the last contact ended at step 100, a body is a repeat up to step 150 and new from
        // 151, a hitting collider up to 110. Repeats raise the count too, so that each end has a
        // beginning to cancel.
        const bool again =
            slot->contacts > 0 || now - slot->ended <= (slot->body ? kRetouchSteps : kRehitSteps);
        ++slot->contacts;
        return !again;
    }
    // A free slot, else the one that ended longest ago (one still touching only if all are).
    slot = &touches_[0];
    for (Touch& t : touches_) {
        if (!t.by) {
            slot = &t;
            break;
        }
        // While the pick is still touching, an idle entry or one with an older step replaces it;
        // once the pick is idle, only an idle entry that ended earlier does.
        const bool better = slot->contacts > 0 ? (t.contacts == 0 || t.ended < slot->ended)
                                               : (t.contacts == 0 && t.ended < slot->ended);
        if (better)
            slot = &t;
    }
    slot->by = by;
    slot->body = body;
    slot->contacts = 1;
    slot->ended = now;
    return true;
}

void Hp::endTouch(engine::Object* by) {
    for (Touch& t : touches_)
        if (by && t.by.get() == by) {
            // An entry may be reused while its contacts are under way, so an end can arrive that
            // this count does not include; the test keeps it from going below 0.
            if (t.contacts > 0)
                --t.contacts;
            t.ended = time().fixedStepCount;
            return;
        }
}

void Hp::onContactEnd(const engine::Contact& contact) {
    if (contact.otherObject && contact.otherObject->layer() != layers::Ground)
        endTouch(toucher(contact));
}

void Hp::onContactBegin(const engine::Contact& contact) {
    engine::SceneObject* other = contact.otherObject;
    UnitLife* life = HpUnit_.get();
    if (!other || !life)
        return;
    if (other->layer() != layers::Ground &&
        !beginTouch(toucher(contact), bodyLayer(other->layer())))
        return;
    const float s2 = contact.relativeVelocity.sqrMagnitude();
    const float R = RatioDegat;
    const bool kicking = Kick && Kick->activeInHierarchy();

    if (other->layer() != layers::Ground) {
        if (!Kick) {
            const bool heavy = other->getComponent<damPlus>() != nullptr;
            const bool bullet = other->getComponent<game::bullet>() != nullptr;
            if (!heavy && bullet)
                return; // bullets hurt through their own damage zone
            if (!heavy && s2 <= kBumpSpeed2 && bodyLayer(other->layer()))
                return; // a bump, not a blow
            float loss;
            float threshold;
            if (joueur) {
                loss = heavy ? kPlayerHeavyLoss : kPlayerPlainLoss;
                threshold = heavy ? kHeavyStun : kPlayerPlainStun;
            } else {
                // With s2 * R at 400, a plain hit costs 25 and stuns, since 400 is over 300, while
                // a heavy one costs 85 but stays under its stun threshold of 450.
                loss = heavy ? s2 * R / 5 + 5 : s2 * R / 20 + 5;
                threshold = heavy ? kHeavyStun : kEnemyPlainStun;
            }
            life->MaxHp -= loss;
            if (s2 * R > threshold)
                life->StunActivate();
            return;
        }
        if (!kicking) {
            if (s2 <= kBumpSpeed2 && bodyLayer(other->layer()))
                return; // a bump, not a blow
            life->MaxHp -= s2 * R / 20;
            return;
        }
        focus(60, *other);
        return;
    }

    if (!other->compareTag(tags::Rebond))
        return;
    engine::RigidBody* prop = other->getComponent<engine::RigidBody>();
    const float P = prop ? prop->velocity().sqrMagnitude() : 0;
    // The prop itself must move faster than 6 units per second and meet the part at more than 5,
    // so an enemy walking into a resting prop loses nothing.
    if (!joueur && P > 36 && s2 > 25 && !kicking) {
        life->MaxHp -= s2 * R / 10 + 5;
        if (random().range(0, 2) == 0)
            life->StunActivate();
    }
    if (kicking && prop) {
        const engine::Vec3 d = other->transform().position() - object().transform().position();
        const engine::Vec2 aim = dirPlayer ? dirPlayer->direction2 : engine::Vec2{};
        // The push replaces the prop's velocity and shrinks with its mass. With no aim, a prop of
        // mass 10 lying 1 unit right and 1 up of the part leaves at (5, 11).
        prop->setVelocity((aim * 370 + engine::Vec2{d.x * 50, d.y * 110}) / prop->mass());
        focus(50, *other);
    }
}

} // namespace game
