/*
 * Fades a sprite by a fixed step each frame, in either direction. onEnable rewinds the progress
 * and sets the starting colour, so enabling it again replays the fade from the beginning.
 */
#include "game/flow/EntreScene.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace game {

void EntreScene::describe(engine::FieldTable<EntreScene>& t) {
    t.field("colorInitial", &EntreScene::colorInitial)
        .field("colorFinal", &EntreScene::colorFinal)
        .field("sprite", &EntreScene::sprite, "its own sprite renderer, taken when enabled")
        .field("Transparant", &EntreScene::Transparant, "fade from colorFinal to colorInitial")
        .field("Destroyable", &EntreScene::Destroyable, "destroy at the end of a fade out")
        .field("transparency", &EntreScene::transparency, "fade progress 0..1");
}

void EntreScene::onEnable() {
    transparency = 0;
    sprite = object().getComponent<engine::SpriteRenderer>();
    if (sprite)
        sprite->color = Transparant ? colorFinal : colorInitial;
}

void EntreScene::onFrame() {
    // Progress is counted in frames, not seconds: 0.02 a frame takes about 50 frames to reach 1,
    // where it is held.
    transparency = std::min(transparency + kPerFrame, 1.0f);
    if (!sprite)
        return;
    if (Transparant) {
        sprite->color = engine::lerp(colorFinal, colorInitial, transparency);
        return;
    }
    sprite->color = engine::lerp(colorInitial, colorFinal, transparency);
    // With the default colours this is reached at a progress of about 0.9. A colorFinal with an
    // alpha above 0.1 would never end the fade.
    if (sprite->color.a <= kGoneAlpha) {
        if (Destroyable)
            scene().destroy(object());
        else
            object().setActive(false);
    }
}

} // namespace game
