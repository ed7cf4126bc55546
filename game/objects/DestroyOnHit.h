// Makes its object vanish when it touches something, at once or a tenth of a second later.
// On a bullet it also does the bounce off reflecting surfaces: the bullet changes sides,
// flies off and starts a fresh life instead of vanishing.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

namespace engine {
struct Contact;
}

namespace game {

class DestroyOnHit : public engine::Component {
public:
    bool Bullet = false;         // a bullet: bounces off reflecting surfaces
    bool InstantDestroy = false; // vanish at once rather than 0.1 s later

    // An enemy bullet sent back flies this many times faster.
    static constexpr float kSendBack = -1.7f;
    // Speed range of a player bullet turned loose by a reflection.
    static constexpr float kLooseMin = 20, kLooseMax = 40;
    static constexpr float kDelay = 0.1f; // seconds

    static void describe(engine::FieldTable<DestroyOnHit>& t);
    void onContactBegin(const engine::Contact& contact) override;
    void onDisable() override;

    void DestroyDelay();

private:
    static engine::Vec2 velocityBefore(const engine::Contact& contact);
    void bounce(engine::Vec2 v);
};

} // namespace game
