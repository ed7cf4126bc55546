// The bullet-time zone carried by a weapon: when a bullet flies into it while its holder's
// kick is ready, every bullet in flight gets 150 more steps to live, so the air stays full
// of slow-dying shots around the holder.
#pragma once

#include "engine/core/ComponentType.h"

#include <vector>

namespace game {

class CinematicSystem;
class PlayerDirection;
class bullet;
class arme;

class slowBullet : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;

    H<CinematicSystem> CamSys;        // found at start, not used further
    std::vector<H<bullet>> AllBullet; // every bullet of the scene, gathered 0.2 s after start
    H<PlayerDirection> playerDir;     // the carrying weapon's holder when the zone started
    H<arme> armeRal;                  // not read

    // A flying bullet's timer is set this far below its start: it lives 150 steps longer.
    static constexpr int kExtraLife = -150;

    static void describe(engine::FieldTable<slowBullet>& t);
    void onStart() override;
    void onTriggerEnter(engine::Collider& other) override;

    void ChercheBullet();
};

} // namespace game
