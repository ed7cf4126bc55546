/*
 * Makes a sprite flicker on a repeating timer: onStart finds the renderer and schedules
 * changeLight, which applies one random offset to both scale and opacity.
 */
#include "game/objects/LightVar.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

namespace game {

void LightVar::describe(engine::FieldTable<LightVar>& t) {
    t.field("size", &LightVar::size, "base scale")
        .field("sizeChange", &LightVar::sizeChange, "scale moves up to this much either way")
        .field("intensity", &LightVar::intensity, "base opacity")
        .field("image", &LightVar::image, "its own sprite, taken at start")
        .field("time", &LightVar::time, "seconds between two flickers");
}

void LightVar::onStart() {
    image = object().getComponent<engine::SpriteRenderer>();
    invokeRepeating("changeLight", time, time, [this] { changeLight(); });
}

void LightVar::changeLight() {
    // One draw feeds both: size 2, intensity 0.5 and a draw of 0.5 give scale 2.5 and alpha 0.6.
    const float d = random().range(-sizeChange, sizeChange);
    engine::Transform& t = object().transform();
    t.setLocalScale({size + d, size + d, t.localScale().z});
    if (image)
        image->color.a = d / 5 + intensity;
}

} // namespace game
