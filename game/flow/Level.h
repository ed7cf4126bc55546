// A level tile of the menu, on an object named "LEVEL": locked (greyed, and its collider
// off so touches pass it by) while its level is above the saved highest level.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

namespace game {

class Level : public engine::Component {
public:
    static constexpr engine::Color kLocked{0.2f, 0.2f, 0.2f, 1};
    int level = 0; // the tile's level number

    static void describe(engine::FieldTable<Level>& t);
    void onStart() override;
    bool locked() const { return locked_; }

private:
    bool locked_ = false;
};

} // namespace game
