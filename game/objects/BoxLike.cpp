/*
 * Turns physics contacts into one-shot knocks. A contact must pass a speed threshold, gets its
 * volume from the box's own speed and its distance to the source, and must pass a stricter
 * threshold against a fighter. The source is looked up at start and on each enable, but only while
 * none is set.
 */
#include "game/objects/BoxLike.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Contact.h"
#include "engine/physics/RigidBody.h"
#include "game/Layers.h"
#include "game/SceneLookup.h"

#include <algorithm>
#include <cmath>

namespace game {

void BoxLike::describe(engine::FieldTable<BoxLike>& t) {
    t.field("source", &BoxLike::source, "plays the knocks; defaults to the camera's source")
        .field("col_wall1", &BoxLike::col_wall1, "knock, drawn one time in two")
        .field("col_wall2", &BoxLike::col_wall2, "knock, drawn one time in two")
        .field("col_Perso1", &BoxLike::col_Perso1, "not played")
        .field("rb", &BoxLike::rb, "its own body, taken at start");
}

void BoxLike::findSource() {
    if (!source)
        source = cameraAudioSource(scene());
}

void BoxLike::onStart() {
    rb = object().getComponent<engine::RigidBody>();
    findSource();
}

void BoxLike::onEnable() {
    findSource();
}

// For speed2 = 40, distance2 = 9 gives 4 / 64 = 0.0625, while distance2 = 3 gives 4 / 4 = 1, cut
// to 0.7.
float BoxLike::volumeFor(float speed2, float distance2) {
    const float k = 1 - distance2;
    // A box exactly one unit from the listener sits on the pole of the falloff: as loud as
    // a knock gets, unless the box is still (0 / 0 would be no number at all).
    if (k == 0)
        return speed2 > 0 ? kMaxVolume : 0;
    return std::min(std::fabs((speed2 / 10) / (k * k)), kMaxVolume);
}

void BoxLike::onContactBegin(const engine::Contact& contact) {
    const float rel2 = contact.relativeVelocity.sqrMagnitude();
    if (rel2 <= kQuiet2 || !source)
        return;
    const float d2 = engine::sqrDistance(source->object().transform().position().xy(),
                                         object().transform().position().xy());
    // The threshold above uses the relative speed, but the volume uses the box's own; with no body
    // it is 0 and the knock is inaudible.
    const float v2 = rb ? rb->velocity().sqrMagnitude() : 0;
    const float volume = volumeFor(v2, d2);
    if (const engine::SceneObject* other = contact.otherObject) {
        const int layer = other->layer();
        // Both limits are squares: a fighter contact must be faster than 30, other contacts faster
        // than 1.
        if ((layer == layers::PlayerBody || layer == layers::EnemyBody) && !(rel2 > kFighter2))
            return;
    }
    const int clip = random().range(0, 2);
    source->playOneShot(clip == 1 ? col_wall2 : col_wall1, volume);
}

} // namespace game
