// A fighter's health bar: a line above the fighter whose length follows the life. It
// shows itself when the life changes and hides again after a while without change, and
// hangs level at its height above the body it belongs to, however that body turns.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/LineRenderer.h"

namespace game {

class UnitLife;

class HpBarre : public engine::Component {
public:
    float Hp = 0;      // the life last shown
    float HpMax = 0;   // the life at creation
    float ratioHP = 0; // life per unit of bar length
    engine::Handle<UnitLife> PlayerHp;
    engine::Handle<engine::LineRenderer> LineHp; // point 1 is moved; point 0 is the left end
    int reapar = 0;                              // checks left before the bar may hide
    bool joueur = false;                         // the player's bar (not used by the logic)

    static constexpr float kPeriod = 0.2f; // seconds between checks
    static constexpr int kShownChecks = 25;

    static void describe(engine::FieldTable<HpBarre>& t);
    void onCreate() override;
    void onAfterFrame() override;
    void HpState();

private:
    // Level, straight above the parent body by the bar's offset from it on the template.
    void keepLevel();

    engine::Vec3 hang_;
};

} // namespace game
