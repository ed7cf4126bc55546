// The hit receiver of one body part: turns the contacts of the part into life loss on the
// fighter's life, may stun the fighter, lets a kicking leg throw bouncing props away and
// points the camera at what a kicking leg touched.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"

namespace game {

class UnitLife;
class Cam;
class PlayerDirection;

class Hp : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    H<Obj> UnitCharacteristique; // the fighter's root, carrying its life
    float RatioDegat = 0;        // damage ratio of this part
    H<Obj> Kick;                 // the kick hitbox of this part's leg, if it kicks
    H<Cam> cameraFocus;          // optional
    H<engine::RigidBody> CentreCorpsOpposant, CentreCorpsOpposant2; // pushed by hits
    bool joueur = false;                                            // a part of the player
    H<PlayerDirection> dirPlayer; // its direction2 aims the kick push of props

    // Plain and heavy hits: flat loss of a player part, stun thresholds on s2 x ratio.
    static constexpr float kPlayerPlainLoss = 4, kPlayerHeavyLoss = 7;
    static constexpr float kPlayerPlainStun = 250, kEnemyPlainStun = 300, kHeavyStun = 450;

    static void describe(engine::FieldTable<Hp>& t);
    void onCreate() override;
    void onContactBegin(const engine::Contact& contact) override;

    // The fighter's life, taken at creation.
    UnitLife* life() const;

private:
    void focus(int frames, engine::SceneObject& hit);

    H<UnitLife> HpUnit_;
};

} // namespace game
