#include "game/fighter/Jambe.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/fighter/PlayerDirection.h"

#include <cmath>

namespace game {

void Jambe::describe(engine::FieldTable<Jambe>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("jambe2", &Jambe::jambe2)
        .field("rb", &Jambe::rb)
        .field("anglejambe", &Jambe::anglejambe)
        .field("MaxSpeed", &Jambe::MaxSpeed)
        .field("direction", &Jambe::direction)
        .field("state", &Jambe::state)
        .field("time", &Jambe::time)
        .field("DirectionBras", &Jambe::DirectionBras)
        .field("revSpeed", &Jambe::revSpeed, R::finite(L::kSpeed))
        .field("droitier", &Jambe::droitier)
        .field("LimitFixedAngle", &Jambe::LimitFixedAngle, R::between(0, 180))
        .field("pied", &Jambe::pied)
        .field("Hingepied", &Jambe::Hingepied)
        .field("hinge", &Jambe::hinge);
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
