// The skin panel of the menu: a strip of skin tiles that a sideways drag scrolls between two
// limits. Tiles of available skins (the bits of SkinNumber) carry the "available" tint;
// touching one selects it, tints it "selected" and dresses the stickman in that skin only.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace game {

class SkinManager : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    using Obj = engine::SceneObject;
    static constexpr float kScheduleDelay = 0.1f; // seconds, for each of the two first calls
    static constexpr float kSameColour = 1e-10f;  // squared distance of equal tints

    engine::Vec2 startPos;
    engine::Vec2 direction;
    bool directionChosen = false;
    H<Obj> SkinPanel; // scrolls along its own x; its local x is the anchored x
    float speedDefil = 0;
    float LimitPanelDistance = 0;
    float actualPos = 0;
    std::vector<H<Obj>> Image;           // the tiles, by increasing skin number
    std::vector<H<Obj>> skinSurStickman; // every object tagged "skin", found at start
    int SkinNumber = 0;                  // bit mask of the available skins
    int skinSelection = 0;
    engine::Color colorAvailibleSkin{1, 1, 1, 1};
    engine::Color colorSelectionSkin{1, 1, 1, 1};

    // Ours: the skin the stickman wears, carried from the menu into the play scene for the
    // run (not saved). -1 until a menu first dressed the stickman.
    static inline int worn = -1;

    static void describe(engine::FieldTable<SkinManager>& t);
    void onStart() override;
    void onFrame() override;

    void SkinCetermine();
    void skinActive();
    void checkTouch(engine::Vec3 position);

private:
    float anchoredX() const;
    void scrollFocusIntoView();
};

} // namespace game
