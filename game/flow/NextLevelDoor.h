// The exit elevator: shut while a spawn trigger is left or an enemy lives; then its lights
// turn from red to green and its doors slide open. When the player walks in with no enemy
// fighter left, the doors close behind them, the screen fades to black, the level number
// and the saved highest level advance, and the play scene reloads.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/flow/DoorHalves.h"
#include "game/flow/EntreScene.h"
#include "game/flow/LevelNum.h"

#include <vector>

namespace game {

class NextLevelDoor : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    static constexpr float FermeturePorte = door::FermeturePorte;
    static constexpr float OuverturePorte = door::OuverturePorte;
    static constexpr float kFadeBelow = 1.4f; // the fade starts once closing passes this
    static constexpr int kFrontOrder = 25;    // the closing halves in front of the player

    H<game::LevelNum> LevelNum; // the level carrier, found at start
    bool EndLevel = false;      // the player is in and the level is ending
    int NumberOponnent = 0;     // set on the object; the door's logic does not use it
    bool OuvertTotal = false;   // fully open
    bool Ouvert = false;        // the doors are opening
    bool Ferteture = false;     // not used by the door's logic
    int pastEnnemy = 0;         // the enemy count at start
    H<engine::SceneObject> PorteD;
    H<engine::SceneObject> PorteG;
    float OuvertureDep = 0;
    H<engine::SceneObject> AscenseurBox;
    std::vector<H<engine::BoxCollider>> lol;
    H<engine::SceneObject> BoutonOuvert; // the green "open" light
    H<engine::SceneObject> BoutonFerme;  // the red "closed" light
    H<EntreScene> FonduNoir;             // the fade to black

    static void describe(engine::FieldTable<NextLevelDoor>& t);
    void onStart() override;
    void onPhysicsStep() override;
    void onTriggerEnter(engine::Collider& other) override;

    // Opens the exit unless a spawn trigger is still waiting.
    void ChangeNumbEnnemy();
    // A fighter controller still stands on the enemy layer.
    bool enemyFighterLeft() const;

private:
    void finishLevel();
    bool finished_ = false; // the reload was asked for; later steps do nothing more
};

} // namespace game
