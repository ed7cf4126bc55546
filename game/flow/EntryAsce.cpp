/*
 * Runs the entry doors from closed to open, once. onStart closes them and schedules OpenGate,
 * whose flag lets onPhysicsStep widen the opening step by step.
 */
#include "game/flow/EntryAsce.h"

#include "game/flow/DoorHalves.h"

namespace game {

void EntryAsce::describe(engine::FieldTable<EntryAsce>& t) {
    t.field("ouvert", &EntryAsce::ouvert, "the doors are opening")
        .field("PorteD", &EntryAsce::PorteD, "right door half")
        .field("PorteG", &EntryAsce::PorteG, "left door half")
        .field("OuvertureDep", &EntryAsce::OuvertureDep, "current opening")
        .field("OuvertTotal", &EntryAsce::OuvertTotal, "fully open")
        .field("lol", &EntryAsce::lol, "the cabin's box colliders, gathered at start")
        .field("AscenseurBox", &EntryAsce::AscenseurBox,
               "object whose box colliders close the cabin");
}

void EntryAsce::onStart() {
    OuvertureDep = FermeturePorte;
    door::placeHalves(OuvertureDep, PorteD.get(), PorteG.get());
    invoke("OpenGate", kOpenDelay, [this] { OpenGate(); });
    door::cabinColliders(AscenseurBox.get(), lol);
}

void EntryAsce::onPhysicsStep() {
    if (!ouvert)
        return;
    // The 79th step reaches about 1.6931, still below 1.6964, so the 80th ends slightly past it at
    // about 1.7031. The finishing work below waits for the following step.
    if (OuvertureDep < OuverturePorte) {
        OuvertureDep += door::kStep;
        door::placeHalves(OuvertureDep, PorteD.get(), PorteG.get());
        return;
    }
    door::setHalvesOrder(PorteD.get(), PorteG.get(), 0);
    OuvertTotal = true;
    ouvert = false;
    // Switching the component off does not cut this call short, so the colliders are still
    // released below.
    setEnabled(false);
    door::enableAll(lol, false);
}

} // namespace game
