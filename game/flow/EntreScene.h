// A sprite that fades between two colours, one step a frame: the fade to black when the
// exit closes behind the player (from colorFinal back to colorInitial), and a fade out that
// removes itself once nearly transparent.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class EntreScene : public engine::Component {
public:
    engine::Color colorInitial{0, 0, 0, 1};
    engine::Color colorFinal{0, 0, 0, 0};
    engine::Handle<engine::SpriteRenderer> sprite; // its own sprite renderer
    bool Transparant = false;                      // fade from colorFinal back to colorInitial
    bool Destroyable = false; // a finished fade out destroys the object instead of hiding it
    float transparency = 0;   // progress 0..1

    static constexpr float kPerFrame = 0.02f;
    static constexpr float kGoneAlpha = 0.1f; // a fade out ends at this alpha or below

    static void describe(engine::FieldTable<EntreScene>& t);
    void onEnable() override;
    void onFrame() override;
};

} // namespace game
