// One configurable effect zone for level objects and bullets: hazards that kill or hurt,
// heal and grow pick-ups, mutation and paralyse fields, kick refills, objects that vanish
// when touched and breakables that a bullet smashes. Each effect is a flag; fighters'
// body parts meet it through a trigger (pick-ups, fields) or a solid contact (blocks).
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"

#include <vector>

namespace game {

class UnitLife;

class ColideResetJump : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    bool InstantDeath = false; // life becomes -1
    bool Damage = false;
    int DamageNum = 0;
    bool Heal = false;
    int HealNum = 0;
    bool ResetJump = false; // the kick comes back 3 steps later
    bool Grow = false;      // bodies 1.5 times larger for 10 s
    bool mutation = false;
    bool Destrictoble = false;           // a bullet breaks it
    std::vector<H<Obj>> ObjetApparition; // shown when it breaks
    H<Obj> Stickman;                     // the body part that set off the last effect
    int Number = 0;                      // grow / mutation / paralyse requests since reset
    bool JoueurOrioted = false;          // player-only
    bool Desactivate = false;            // switches itself off when touched
    bool Paralyse = false;
    bool PowerUp = false;    // a pick-up: its circle collider is armed 1 s after activation
    bool Onecontact = false; // trigger damage and heal once per activation
    int contactNumber = 0;   // trigger damage and heal contacts since the last deactivation
    bool sound = false;
    H<engine::AudioSource> source; // defaults to the camera's audio source when sound is on
    engine::AudioClipRef ImpactSound;

    static constexpr float kTriggerHealCap = 120, kContactHealCap = 75;
    // A reset-jump zone leaves this many steps of the kick's cooldown.
    static constexpr int kResetJumpCooldown = 3;
    static constexpr float kGrowFactor = 1.5f;

    static void describe(engine::FieldTable<ColideResetJump>& t);
    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onContactBegin(const engine::Contact& contact) override;

    void ActiveCollider();
    void Bigger();
    void Mutate();
    void paralyse();
    void ResetEffect() { Number = 0; }

private:
    bool affects(const engine::SceneObject& part) const;
    UnitLife* fighterLife() const;
    // Counts a use of the zone; the fighter's life on the first one only.
    UnitLife* lifeOnFirstUse();
    void deactivate();
    void breakOpen();
};

} // namespace game
