#include "game/combat/Hp.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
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
    t.field("UnitCharacteristique", &Hp::UnitCharacteristique, "fighter root with its life")
        .field("RatioDegat", &Hp::RatioDegat, "damage ratio of this part")
        .field("Kick", &Hp::Kick, "kick hitbox of this part's leg (legs that kick only)")
        .field("cameraFocus", &Hp::cameraFocus, "camera pointed at what a kick touched")
        .field("CentreCorpsOpposant", &Hp::CentreCorpsOpposant, "central body pushed by hits")
        .field("CentreCorpsOpposant2", &Hp::CentreCorpsOpposant2, "second central body")
        .field("joueur", &Hp::joueur, "a part of the player")
        .field("dirPlayer", &Hp::dirPlayer, "controller; direction2 aims prop kicks");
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

void Hp::onContactBegin(const engine::Contact& contact) {
    engine::SceneObject* other = contact.otherObject;
    UnitLife* life = HpUnit_.get();
    if (!other || !life)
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
            float loss;
            float threshold;
            if (joueur) {
                loss = heavy ? kPlayerHeavyLoss : kPlayerPlainLoss;
                threshold = heavy ? kHeavyStun : kPlayerPlainStun;
            } else {
                loss = heavy ? s2 * R / 5 + 5 : s2 * R / 20 + 5;
                threshold = heavy ? kHeavyStun : kEnemyPlainStun;
            }
            life->MaxHp -= loss;
            if (s2 * R > threshold)
                life->StunActivate();
            return;
        }
        if (!kicking) {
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
    if (!joueur && P > 36 && s2 > 25 && !kicking) {
        life->MaxHp -= s2 * R / 10 + 5;
        if (random().range(0, 2) == 0)
            life->StunActivate();
    }
    if (kicking && prop) {
        const engine::Vec3 d = other->transform().position() - object().transform().position();
        const engine::Vec2 aim = dirPlayer ? dirPlayer->direction2 : engine::Vec2{};
        prop->setVelocity((aim * 370 + engine::Vec2{d.x * 50, d.y * 110}) / prop->mass());
        focus(50, *other);
    }
}

} // namespace game
