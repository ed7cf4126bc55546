#include "game/weapons/Target_Me.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/weapons/Markers.h"

namespace game {

void Target_Me::describe(engine::FieldTable<Target_Me>& t) {
    using T = Target_Me;
    t.field("Search", &T::Search, "homes only while set")
        .field("Cible", &T::Cible, "the target")
        .field("speed", &T::speed, "base thrust; negative drives it at the target")
        .field("rb", &T::rb, "own body, taken at start")
        .field("distance", &T::distance, "to the target at the last step")
        .field("angleCorrection", &T::angleCorrection, "degrees added to the heading")
        .field("CibleNom", &T::CibleNom,
               "while Cible is empty: the scene object of this name (\"Perso\": the player)");
}

void Target_Me::findCible() {
    if (!Cible && !CibleNom.empty())
        Cible = scene().find(CibleNom);
}

void Target_Me::onStart() {
    rb = object().getComponent<engine::RigidBody>();
    findCible();
    invokeRepeating("ChangeTrajectoire", kSwerveEvery, kSwerveEvery,
                    [this] { ChangeTrajectoire(); });
    invokeRepeating("rotBase", kStraightenEvery, kStraightenEvery, [this] { rotBase(); });
}

void Target_Me::onPhysicsStep() {
    // A target gone (a player whose scene restarted it) is looked up again by its name.
    findCible();
    if (!Search || !Cible || !rb)
        return;
    const engine::Vec3 v = Cible->transform().position() - object().transform().position();
    const float heading = engine::angleOf(v.xy()) + angleCorrection;
    rb->moveRotation(heading);
    distance = v.magnitude();
    // The thrust grows with the distance, so a far target is closed on quickly. It pushes
    // in the frame the body turns to on this step.
    const engine::Vec2 local{0, speed + distance * speed / 5};
    rb->addForce(engine::rotate(local, heading));
}

void Target_Me::ChangeTrajectoire() {
    markers_.clear();
    scene().findObjectsOfType(markers_);
    const engine::Vec3 me = object().transform().position();
    for (missile* m : markers_) {
        const float d2 = (m->object().transform().position() - me).sqrMagnitude();
        if (d2 < kSwerveRange2 && d2 != 0)
            angleCorrection = random().range(0.0f, 180.0f);
    }
    markers_.clear();
}

} // namespace game
