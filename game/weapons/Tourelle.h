// A turret: a level hazard that fires an enemy bullet along its own downward axis at a
// fixed rhythm, from the bullets of the scene, for as long as it exists.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"

#include <vector>

namespace game {

class arme;
class bullet;

class Tourelle : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    H<arme> gunTest;                    // not read
    std::vector<H<bullet>> BulletStock; // every bullet of the scene when the turret starts
    engine::Vec2 dir;                   // not read
    H<engine::AudioSource> source;      // defaults to the camera's audio source
    engine::AudioClipRef ShootSound;
    float ShootPowe = 0; // impulse given to each bullet
    float timeShoot = 0; // seconds between shots

    static constexpr float kFirstShot = 0.5f; // seconds after start

    static void describe(engine::FieldTable<Tourelle>& t);
    void onStart() override;

    void autoShoot();
};

} // namespace game
