// The life of one fighter, on the fighter's root object: its life points, the check for
// death on every physics step, the whole death sequence and its final stage, the revive
// panel of the player, and the timed status effects others start on it (stun, the end of
// a grow, the end of a paralyse).
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"

#include <vector>

namespace game {

class PlayerDirection;
class HpBarre;

class UnitLife : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;

    H<PlayerDirection> playDir; // this fighter's controller
    float MaxHp = 0;            // the current life; dead while below 0 (0 is alive)
    int DeathTime = 0;          // physics steps counted since death
    bool InstantDeath = false;  // the death sequence is pending
    bool PermaDeath = false;    // the final stage is pending
    // Behaviours switched off while stunned and when dead. Entries 2 and 3 sit on the two
    // feet, entry 4 on the controller's object.
    std::vector<H<engine::Component>> scriptRemove;
    bool Joueur = false;
    H<engine::AudioSource> source; // defaults to the camera's audio source
    engine::AudioClipRef Mort1, Mort2, Mort3;
    H<Obj> Remove;               // optional: switched off at death
    bool count = false;          // counted among the living enemies
    std::vector<H<Obj>> Relache; // the objects tagged "PowerUp", gathered at creation
    bool stun = false;
    engine::AudioClipRef electric;  // a paralyse starts
    engine::AudioClipRef removeBig; // a grow ends
    H<Obj> PauseButton;             // player only
    H<Obj> RevivePanel;             // "Death Option"
    H<Obj> ReviveButton;            // inside the panel
    bool ReviveNumber = false;      // revived once already
    H<HpBarre> hp;                  // the health bar; not used by the life logic

    // Physics steps below 0 before the final stage.
    static constexpr int kPlayerFinalStep = 100;
    static constexpr int kEnemyFinalStep = 200;

    static void describe(engine::FieldTable<UnitLife>& t);
    void onCreate() override;
    void onPhysicsStep() override;

    void StunActivate();
    void RemoveStun();
    void BiggerReverseTimer();
    void BiggerReverse();
    void ParalyseReverseTimer();
    void ParalyseReverse();
    void ReviveJoueur();

    // The death cry was played: the death sequence has run at least once.
    bool death() const { return Death_; }

private:
    void deathSequence();
    void finalStage();
    void dropPickUp();
    void dropWeapon();
    void play(const engine::AudioClipRef& clip, float volume);
    void setScripts(bool on);

    bool Death_ = false;
};

} // namespace game
