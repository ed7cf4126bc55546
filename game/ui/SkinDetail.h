// A tile of the skin panel (tagged "tete", with a sprite and a collider): the skin number
// it stands for and that number's bit in the mask of available skins.
#pragma once

#include "engine/core/ComponentType.h"

namespace game {

class SkinDetail : public engine::Component {
public:
    int Number = 0;
    int masknumber = 0; // 2 to the power Number, computed at start

    static void describe(engine::FieldTable<SkinDetail>& t);
    void onCreate() override;
    void onStart() override;

private:
    void computeMask();
};

} // namespace game
