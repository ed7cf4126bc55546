// A skin sprite of the stickman (tagged "skin"): it belongs to one skin number and is drawn
// only while that skin is worn. At its start it takes the skin last chosen in the menu, so
// the player in the play scene wears it too.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class skinJoueur : public engine::Component {
public:
    int Number = 0;

    static void describe(engine::FieldTable<skinJoueur>& t);
    void onStart() override;

    // Draws the object's sprite only when `worn` is this sprite's skin.
    void wear(int worn);
};

} // namespace game
