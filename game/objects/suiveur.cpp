/*
 * Each physics step turns the offset to a followed object into a velocity and moves by it for one
 * fixed step.
 */
#include "game/objects/suiveur.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void suiveur::describe(engine::FieldTable<suiveur>& t) {
    t.field("ObjectaSuivre", &suiveur::ObjectaSuivre, "the object followed")
        .field("xpos", &suiveur::xpos, "current x velocity, units per second")
        .field("ypos", &suiveur::ypos, "current y velocity, units per second")
        .field("delay", &suiveur::delay, "height kept above the target")
        .field("speed", &suiveur::speed, "velocity per unit of distance");
}

void suiveur::onPhysicsStep() {
    engine::Transform& t = object().transform();
    const engine::Vec3 p = t.position();
    if (ObjectaSuivre) {
        const engine::Vec3 target = ObjectaSuivre->transform().position();
        xpos = (target.x - p.x) * speed;
        // The velocity is zero at `delay` above the target; with speed 2, being 3 units too low
        // gives 6 units per second.
        ypos = (target.y - p.y + delay) * speed;
    }
    const float dt = time().fixedDeltaTime;
    t.setPosition(p + engine::Vec3{xpos * dt, 0, 0});
    // Reads the position again, since p would undo the x move.
    t.setPosition(t.position() + engine::Vec3{0, ypos * dt, 0});
}

} // namespace game
