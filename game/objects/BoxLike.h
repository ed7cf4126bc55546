// A crate or barrel that knocks when it hits something: a wall clip drawn at random, louder
// the faster the box goes and the closer it is to the listener. Soft bumps against a
// fighter stay silent.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/physics/RigidBody.h"

namespace game {

class BoxLike : public engine::Component {
public:
    engine::Handle<engine::AudioSource> source; // defaults to the camera's audio source
    engine::AudioClipRef col_wall1, col_wall2;
    engine::AudioClipRef col_Perso1;      // carried by the content; the draw never picks it
    engine::Handle<engine::RigidBody> rb; // its own body, taken at start

    // Squared contact speeds: at or below the first nothing sounds; against a fighter the
    // contact must be faster than the second.
    static constexpr float kQuiet2 = 1;
    static constexpr float kFighter2 = 900;
    static constexpr float kMaxVolume = 0.7f;

    static void describe(engine::FieldTable<BoxLike>& t);
    void onStart() override;
    void onEnable() override;
    void onContactBegin(const engine::Contact& contact) override;

    // The volume of a knock: the box's squared speed over ten, over (1 - d2)^2 for the
    // squared distance d2 to the listener, at most 0.7.
    static float volumeFor(float speed2, float distance2);

private:
    void findSource();
};

} // namespace game
