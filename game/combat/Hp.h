// The hit receiver of one body part: turns the contacts of the part into life loss on the
// fighter's life, may stun the fighter, lets a kicking leg throw bouncing props away and
// points the camera at what a kicking leg touched.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"

#include <array>
#include <cstdint>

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

    // Bodies pressed together part and touch again many times a second, and a fighter
    // leaning on another rubs it with one part after another. A contact off the ground
    // layer is a new hit only when this part is not touching the same thing and has not
    // touched it lately: the same fighter or loose body (layers 9, 12 and 17 count by
    // their root object) within kRetouchSteps (a second), the same hitting collider (kicks,
    // held and thrown weapons, bullets) within kRehitSteps, shorter than a kick's cooldown
    // so that every kick counts.
    static constexpr std::int64_t kRetouchSteps = 50;
    static constexpr std::int64_t kRehitSteps = 10;
    // A hit by another fighter's body or a loose body (plain, or on a leg that is not
    // kicking) needs more than this squared contact speed, 9 units per second: slower, it
    // is a bump of fighters leaning on each other (their torsos met at 8.2) or of a
    // weapon at rest, not a blow. A fist lands at the steered hand's speed, 11 units per
    // second.
    static constexpr float kBumpSpeed2 = 81;

    static void describe(engine::FieldTable<Hp>& t);
    void onCreate() override;
    void onContactBegin(const engine::Contact& contact) override;
    void onContactEnd(const engine::Contact& contact) override;

    // The fighter's life, taken at creation.
    UnitLife* life() const;

private:
    void focus(int frames, engine::SceneObject& hit);

    // What a contact counts against: see kRetouchSteps.
    static engine::Object* toucher(const engine::Contact& contact);
    // Records a touch beginning; true when it is a new one.
    bool beginTouch(engine::Object* by, bool body);
    void endTouch(engine::Object* by);

    // The things this part touches or touched lately; a fixed set, so nothing is allocated.
    struct Touch {
        H<engine::Object> by;
        bool body = false;      // a fighter or loose body, counted by its root
        int contacts = 0;       // contacts of it under way
        std::int64_t ended = 0; // fixed step its last contact ended
    };
    std::array<Touch, 8> touches_{};
    H<UnitLife> HpUnit_;
};

} // namespace game
