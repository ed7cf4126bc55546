// Puts the skins' sprites on a stickman when it is created. A skin template holds, under its
// root, one object per body part it dresses, named as the part ("Tete", "bout", ...); each of
// those holds the skin's sprites (tagged "skin", with their skinJoueur), which are copied
// onto the fighter's part of that name, keeping their place relative to it. The fighter's
// own templates stay as they are.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace game {

class SkinWear : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    H<engine::SceneObject> Fighter;            // the stickman's root ("Perso")
    std::vector<H<engine::SceneObject>> Skins; // skin templates

    static void describe(engine::FieldTable<SkinWear>& t);
    void onCreate() override;
};

} // namespace game
