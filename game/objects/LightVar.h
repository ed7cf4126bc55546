// A flickering light: at a fixed period its glow takes a new random size around its base
// size, and an opacity that follows the size (bigger is brighter).
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class LightVar : public engine::Component {
public:
    float size = 0;                               // base scale
    float sizeChange = 0;                         // the scale moves up to this much either way
    float intensity = 0;                          // base opacity
    engine::Handle<engine::SpriteRenderer> image; // its own sprite, taken at start
    float time = 0;                               // seconds between two flickers

    static void describe(engine::FieldTable<LightVar>& t);
    void onStart() override;

    void changeLight();
};

} // namespace game
