#include "game/objects/BugMoove.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void BugMoove::describe(engine::FieldTable<BugMoove>& t) {
    t.field("initDep", &BugMoove::initDep, "start point, taken at start")
        .field("newDep", &BugMoove::newDep, "the point chased now")
        .field("speed", &BugMoove::speed, "velocity per unit of distance to the point")
        .field("xpos", &BugMoove::xpos, "current x velocity, units per second")
        .field("ypos", &BugMoove::ypos, "current y velocity, units per second")
        .field("pos", &BugMoove::pos, "not read")
        .field("range", &BugMoove::range, "offsets drawn in -range..range-1 per axis");
}

void BugMoove::onStart() {
    initDep = object().transform().position().xy();
    // Until the first draw a second from now the bug hovers where it stands, instead of
    // darting toward whatever point the field held (the world origin by default).
    newDep = initDep;
    invokeRepeating("newDepf", kPeriod, kPeriod, [this] { newDepf(); });
}

void BugMoove::newDepf() {
    const int a = random().range(-range, range);
    const int b = random().range(-range, range);
    newDep = initDep + engine::Vec2{static_cast<float>(a), static_cast<float>(b)};
}

void BugMoove::onPhysicsStep() {
    const float dt = time().fixedDeltaTime;
    engine::Transform& t = object().transform();
    const engine::Vec3 p = t.position();
    xpos = (newDep.x - p.x) * speed;
    ypos = (newDep.y - p.y) * speed;
    t.setPosition(p + engine::Vec3{xpos * dt, 0, 0});
    t.setPosition(t.position() + engine::Vec3{0, ypos * dt, 0});
}

} // namespace game
