// The dismembering trap: a player's body that touches it takes the stickman apart (every
// joint let go, balance, legs, feet and steering switched off on the loose parts) and the
// level starts again from the top a little under two seconds after the last touch.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"

#include <vector>

namespace engine {
class HingeJoint;
class FixedJoint;
} // namespace engine

namespace game {

class disemblr : public engine::Component {
public:
    engine::Handle<engine::SceneObject> ParentStick; // the stickman taken apart
    int countRestart = 0;                            // physics steps left before the restart
    engine::AudioClipRef PowerAbility;               // carried by the content, not played

    // A touch loads the count; the level reloads on the step that finds 2 left, the 99th
    // step after the touch.
    static constexpr int kRestartCount = 100;
    static constexpr int kReloadAt = 2;

    static void describe(engine::FieldTable<disemblr>& t);
    void onPhysicsStep() override;
    void onContactBegin(const engine::Contact& contact) override;

private:
    void takeApart(engine::SceneObject& stick);

    std::vector<engine::HingeJoint*> hinges_; // reused by each touch
    std::vector<engine::FixedJoint*> fixed_;
};

} // namespace game
