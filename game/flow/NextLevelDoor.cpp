/*
 * Runs the door through one opening and one closing, a small move per physics step, with
 * OuvertureDep holding the current gap. Ouvert starts the opening, OuvertTotal lets the trigger
 * accept the player, EndLevel starts the closing, and finished_ marks the end. The static counters
 * in WorldVar tell the door when the last enemy is gone. The level carrier is advanced before the
 * reload, so the reloaded scene reads the new number from it.
 */
#include "game/flow/NextLevelDoor.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/Layers.h"
#include "game/Names.h"
#include "game/flow/GameSettings.h"
#include "game/flow/TriggerAppaMonster.h"
#include "game/flow/WorldVar.h"

namespace game {

void NextLevelDoor::describe(engine::FieldTable<NextLevelDoor>& t) {
    using N = NextLevelDoor;
    t.field("LevelNum", &N::LevelNum, "the level carrier, found at start")
        .field("EndLevel", &N::EndLevel, "the player is in; the doors close")
        .field("NumberOponnent", &N::NumberOponnent, "not used by the door")
        .field("OuvertTotal", &N::OuvertTotal, "fully open")
        .field("Ouvert", &N::Ouvert, "the doors are opening")
        .field("Ferteture", &N::Ferteture, "not used by the door")
        .field("pastEnnemy", &N::pastEnnemy, "enemy count at start")
        .field("PorteD", &N::PorteD, "right door half")
        .field("PorteG", &N::PorteG, "left door half")
        .field("OuvertureDep", &N::OuvertureDep, "current opening")
        .field("AscenseurBox", &N::AscenseurBox, "object whose box colliders close the cabin")
        .field("lol", &N::lol, "the cabin's box colliders, gathered at start")
        .field("BoutonOuvert", &N::BoutonOuvert, "the open light")
        .field("BoutonFerme", &N::BoutonFerme, "the closed light")
        .field("FonduNoir", &N::FonduNoir, "the fade to black");
}

void NextLevelDoor::onStart() {
    if (engine::SceneObject* carrier = scene().findIncludingInactive(names::LevelPermaData))
        LevelNum = carrier->getComponent<game::LevelNum>();
    pastEnnemy = WorldVar::Ennemy;
    OuvertureDep = FermeturePorte;
    door::placeHalves(OuvertureDep, PorteD.get(), PorteG.get());
    // The cabin's walls are switched on only to shut the player in.
    door::cabinColliders(AscenseurBox.get(), lol);
    // With no spawn trigger in the scene the door begins to open at once. Otherwise this call
    // changes nothing, and onPhysicsStep tries again when the enemy count drops to 0.
    ChangeNumbEnnemy();
}

void NextLevelDoor::ChangeNumbEnnemy() {
    if (scene().findObjectOfType<TriggerAppaMonster>(true))
        return;
    Ouvert = true;
    if (BoutonOuvert)
        BoutonOuvert->setActive(true);
    if (BoutonFerme)
        BoutonFerme->setActive(false);
}

void NextLevelDoor::finishLevel() {
    finished_ = true;
    if (game::LevelNum* carrier = LevelNum.get()) {
        // Endless is level 0 and must stay 0 for the reload to build it again; there only conseq
        // grows.
        if (carrier->Level != 0) {
            // The saved maximum moves only when the level just finished is that maximum: with
            // LevelMax at 5, finishing 5 saves 6, while replaying 3 leaves it alone. The
            // comparison needs the finished number, so it comes before the carrier's increment.
            if (carrier->Level == GameSettings::get(engine(), GameSettings::LevelMax))
                GameSettings::set(engine(), GameSettings::LevelMax, carrier->Level + 1);
            carrier->Level += 1;
        }
        carrier->conseq += 1;
    }
    engine().reloadActiveScene();
}

void NextLevelDoor::onPhysicsStep() {
    if (EndLevel) {
        if (door::stillOpen(OuvertureDep)) {
            OuvertureDep -= door::kStep;
            door::placeHalves(OuvertureDep, PorteD.get(), PorteG.get());
            if (OuvertureDep < kFadeBelow && FonduNoir)
                FonduNoir->object().setActive(true);
        } else if (!finished_) {
            // Reached once the halves have closed. Without the finished_ test, another physics
            // step before the reload takes effect would advance the level a second time.
            finishLevel();
        }
    }
    // The flag limits this to one attempt per change instead of one per step while the count is 0.
    // It is cleared even if a spawn trigger still keeps the door shut; the next attempt then waits
    // for the flag to be set again with no enemy living.
    if (WorldVar::ChangeNumEnnemy && WorldVar::Ennemy == 0) {
        WorldVar::ChangeNumEnnemy = false;
        ChangeNumbEnnemy();
    }
    if (Ouvert) {
        if (OuvertureDep < OuverturePorte) {
            OuvertureDep += door::kStep;
            door::placeHalves(OuvertureDep, PorteD.get(), PorteG.get());
        } else {
            // Set on the step after the last opening move, so a player who arrives while the
            // halves still slide is not accepted by onTriggerEnter.
            OuvertTotal = true;
            Ouvert = false;
        }
    }
}

bool NextLevelDoor::enemyFighterLeft() const {
    std::vector<engine::SceneObject*> fighters;
    scene().findAllWithTag(tags::Direction, fighters);
    for (engine::SceneObject* f : fighters)
        if (f->layer() == layers::EnemyBody)
            return true;
    return false;
}

void NextLevelDoor::onTriggerEnter(engine::Collider& other) {
    if (!OuvertTotal || EndLevel || other.object().layer() != layers::PlayerBody)
        return;
    // The counter may already say 0 while a fighter still stands on the enemy layer.
    if (enemyFighterLeft())
        return;
    if (auto* own = object().getComponent<engine::Collider>())
        own->setEnabled(false);
    EndLevel = true;
    door::setHalvesOrder(PorteD.get(), PorteG.get(), kFrontOrder);
    door::enableAll(lol, true);
}

} // namespace game
