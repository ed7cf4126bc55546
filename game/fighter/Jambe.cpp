#include "game/fighter/Jambe.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/fighter/PlayerDirection.h"

#include <cmath>

namespace game {

void Jambe::describe(engine::FieldTable<Jambe>& t) {
    t.field("jambe2", &Jambe::jambe2, "the other leg's object")
        .field("rb", &Jambe::rb, "the leg body turned by this component")
        .field("anglejambe", &Jambe::anglejambe, "hip angle at the start of the step")
        .field("MaxSpeed", &Jambe::MaxSpeed, "not read")
        .field("direction", &Jambe::direction, "+1 in state 2, -1 in state 1")
        .field("state", &Jambe::state, "swing state: 1 or 2, other values idle")
        .field("time", &Jambe::time, "physics steps in the current state")
        .field("DirectionBras", &Jambe::DirectionBras, "the object carrying the controller")
        .field("revSpeed", &Jambe::revSpeed, "swing speed, degrees per second")
        .field("droitier", &Jambe::droitier, "no effect")
        .field("LimitFixedAngle", &Jambe::LimitFixedAngle, "foot limit while walking, degrees")
        .field("pied", &Jambe::pied, "the foot's object")
        .field("Hingepied", &Jambe::Hingepied, "the foot's hinge, found at creation")
        .field("hinge", &Jambe::hinge, "the hip hinge, found at creation");
}

void Jambe::onCreate() {
    if (DirectionBras)
        BrasMove = DirectionBras->getComponent<PlayerDirection>();
    if (jambe2)
        autrejambe = jambe2->getComponent<Jambe>();
    if (pied) {
        Hingepied = pied->getComponent<engine::HingeJoint>();
        if (Hingepied)
            limitpied = Hingepied->limits();
    }
    hinge = object().getComponent<engine::HingeJoint>();
    if (hinge)
        jambe1 = hinge->motor();
}

void Jambe::onPhysicsStep() {
    if (!BrasMove || !hinge || !rb)
        return;
    const float x = BrasMove->direction.x;
    // The field `time` hides the component's clock here.
    const float dt = Component::time().fixedDeltaTime;

    anglejambe = hinge->jointAngle();
    rb->moveRotation(rb->rotation() + revSpeed * direction * dt);

    if (Hingepied) {
        if (x > 0.1f) {
            limitpied = {0, LimitFixedAngle};
            Hingepied->setLimits(limitpied);
        } else if (x < -0.1f) {
            limitpied = {-LimitFixedAngle, 0};
            Hingepied->setLimits(limitpied);
        }
        if (x == 0) {
            if (state == 1) {
                limitpied = {-40, 0};
                Hingepied->setLimits(limitpied);
            } else if (state == 2) {
                limitpied = {0, 40};
                Hingepied->setLimits(limitpied);
            }
        }
    }

    Jambe* other = autrejambe.get();
    if (state == 2) {
        direction = 1;
        ++time;
        // Two legs that ended up in the same state are split apart. The hip is read again
        // here, but the turn above only acts in the coming world step, so the reading equals
        // anglejambe and the leg that runs first keeps its state: the pairing is a tie-break
        // by update order, as the swing rules have it.
        if (time >= 3 && other && other->state == 2) {
            if (hinge->jointAngle() >= anglejambe) {
                other->state = 1;
            } else {
                state = 1;
                other->state = 2;
            }
        }
        if (std::fabs(x) > 0.4f && hinge->jointAngle() < -45 && other && other->anglejambe > 45) {
            state = 1;
            time = 0;
        }
    } else if (state == 1) {
        ++time;
        direction = -1;
        if (time >= 3 && other && other->state == 1) {
            if (hinge->jointAngle() <= anglejambe) {
                other->state = 2;
            } else {
                state = 2;
                other->state = 1;
            }
        }
        if (std::fabs(x) > 0.4f && hinge->jointAngle() > 45 && other && other->anglejambe < -45) {
            state = 2;
            time = 0;
        }
    }
}

} // namespace game
