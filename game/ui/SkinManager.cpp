/*
 * Runs the skin panel: it tints the available tiles from a bit mask, scrolls the strip under a
 * finger or the focus, and puts the selected skin on the stickmen. The tint of a tile is also its
 * state, since checkTouch accepts only a tile that wears the available tint, so SkinCetermine has
 * to run before anything can be selected. A selection goes through skinActive, which also records
 * it in worn, where the next onStart picks it up.
 */
#include "game/ui/SkinManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/BeganTouches.h"
#include "game/Names.h"
#include "game/ui/SkinDetail.h"
#include "game/ui/TouchedButton.h"
#include "game/ui/skinJoueur.h"

#include <algorithm>

namespace game {

void SkinManager::describe(engine::FieldTable<SkinManager>& t) {
    using S = SkinManager;
    namespace L = engine::fieldLimits;
    using R = engine::FieldRange;
    // 0x7fffffff has bits 0 to 30 set, the same skin numbers skinSelection allows, so a full mask
    // still fits a signed int.
    t.field("startPos", &S::startPos, "screen position where the first touch began")
        .field("direction", &S::direction, "from startPos toward the first touch")
        .field("directionChosen", &S::directionChosen, "the first touch has ended")
        .field("SkinPanel", &S::SkinPanel, "the scrolling strip")
        .field("speedDefil", &S::speedDefil, R::finite(L::kSpeed), "scroll speed, units/s")
        .field("LimitPanelDistance", &S::LimitPanelDistance, R::finite(L::kDistance),
               "leftmost anchored x of the strip")
        .field("actualPos", &S::actualPos, "the strip's anchored x while dragging")
        .field("Image", &S::Image, "the tiles, by increasing skin number")
        .field("skinSurStickman", &S::skinSurStickman, "found at start: every \"skin\" object")
        .field("SkinNumber", &S::SkinNumber, R::count(0x7fffffff), "mask of available skins")
        .field("skinSelection", &S::skinSelection, R::between(0, 30), "the selected skin")
        .field("colorAvailibleSkin", &S::colorAvailibleSkin, "tint of an available tile")
        .field("colorSelectionSkin", &S::colorSelectionSkin, "tint of the selected tile");
}

namespace {
// Tints compare as 4-vectors.
float sqrDistance(engine::Color a, engine::Color b) {
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
    // The distance stays squared, so kSameColour is a limit on the square as well.
    return r * r + g * g + bl * bl + al * al;
}

engine::SpriteRenderer* tileSprite(const engine::Handle<engine::SceneObject>& tile) {
    return tile ? tile->getComponent<engine::SpriteRenderer>() : nullptr;
}
} // namespace

void SkinManager::onStart() {
    std::vector<engine::SceneObject*> found;
    scene().findAllWithTag(tags::Skin, found);
    // Emptied first, so objects already in the list are not held twice.
    skinSurStickman.clear();
    for (engine::SceneObject* o : found)
        skinSurStickman.emplace_back(o);
    // A negative worn means no skin has been put on yet, and the scene's own skinSelection stands.
    if (worn >= 0)
        skinSelection = worn;
    // Must run before the skinActive call scheduled below with the same delay. That call sets
    // worn, so in the other order the worn test would also pass on a fresh run and the default
    // skin would show as selected.
    invoke("SkinCetermine", kScheduleDelay, [this] {
        SkinCetermine();
        // A skin carried from an earlier visit shows as selected (a fresh run has none).
        for (auto& tile : Image)
            if (auto* d = tile ? tile->getComponent<SkinDetail>() : nullptr)
                if (d->Number == skinSelection && worn >= 0)
                    if (auto* s = tileSprite(tile);
                        s && sqrDistance(s->color, colorAvailibleSkin) < kSameColour)
                        s->color = colorSelectionSkin;
    });
    invoke("skinActive", kScheduleDelay, [this] { skinActive(); });
}

// Takes the mask apart from the highest tile down, subtracting each value that still fits. With
// mask 11 and tiles worth 1, 2, 4 and 8: 8 fits and leaves 3, 4 is too big, 2 leaves 1, and 1
// leaves 0, so skins 0, 1 and 3 are available. This needs Image sorted by increasing number and a
// tile for every set bit: without the tile worth 8, a mask of 8 would mark 4, 2 and 1 instead.
// Tiles that do not fit keep their colour.
void SkinManager::SkinCetermine() {
    int mask = SkinNumber;
    for (auto it = Image.rbegin(); it != Image.rend(); ++it) {
        auto* detail = *it ? (*it)->getComponent<SkinDetail>() : nullptr;
        if (!detail || mask == 0 || detail->masknumber > mask)
            continue;
        mask -= detail->masknumber;
        if (auto* s = tileSprite(*it))
            s->color = colorAvailibleSkin;
    }
}

void SkinManager::skinActive() {
    for (auto& o : skinSurStickman)
        if (o)
            if (auto* skin = o->getComponent<skinJoueur>())
                skin->wear(skinSelection);
    worn = skinSelection;
}

float SkinManager::anchoredX() const {
    return SkinPanel ? SkinPanel->transform().localPosition().x : 0;
}

void SkinManager::onFrame() {
    const engine::Input* input = engine::Input::of(engine());
    if (!input)
        return;
    forEachBeganTouch(*input, [this](engine::Vec3 at) { checkTouch(at); });
    // Comes before the exit for no touches, because the focus can move with no finger on the
    // screen.
    scrollFocusIntoView();
    if (input->touchCount() == 0)
        return;
    // Only the first touch scrolls the strip; further fingers can still select tiles through
    // checkTouch.
    const engine::Touch& first = input->touch(0);
    switch (first.phase) {
    case engine::TouchPhase::Began:
        startPos = first.position;
        directionChosen = false;
        break;
    case engine::TouchPhase::Moved: {
        // Measured from where the touch began, not from the last frame: a finger that goes 100
        // pixels right and then 30 back still scrolls right. Normalizing makes the speed
        // independent of the distance, though a slanted drag of (0.6, 0.8) scrolls at 60 percent.
        direction = (first.position - startPos).normalized();
        actualPos = anchoredX();
        // Each limit blocks only its own direction, so a strip standing at or past one end can
        // still be dragged back. The test precedes the step, so the strip may stop up to one
        // frame's movement beyond the limit.
        const bool left = direction.x < 0 && anchoredX() >= LimitPanelDistance;
        const bool right = direction.x > 0 && anchoredX() <= 0;
        if (SkinPanel && (left || right)) {
            auto& tr = SkinPanel->transform();
            engine::Vec3 p = tr.localPosition();
            p.x += direction.x * time().deltaTime * speedDefil;
            tr.setLocalPosition(p);
        }
        break;
    }
    case engine::TouchPhase::Ended:
        directionChosen = true;
        break;
    default:
        break;
    }
}

// Keyboard and gamepad walk the tiles with the focus; a focused tile that lies outside the
// screen brings the strip along, within the same limits a drag has.
void SkinManager::scrollFocusIntoView() {
    const engine::Input* input = engine::Input::of(engine());
    // Only while the focus shows: a finger's drag leaves the strip where it put it.
    engine::SceneObject* focus =
        input && input->navigator().cursorShown() ? input->focusedButton() : nullptr;
    engine::Camera* cam = engine::Camera::main(scene());
    // Only a direct child of the strip qualifies, since the correction works by moving the strip
    // and the tile with it.
    if (!focus || !SkinPanel || !cam || focus->tag() != tags::Tete || !focus->parent() ||
        focus->parent() != SkinPanel.get())
        return;
    const engine::CameraView v = cam->view();
    // Horizontal offset from the camera's centre, comparable with halfWidth. With halfWidth 9 and
    // halfHeight 5 the margin is 1, so a tile at 10.5 gets a shift of 8 - 10.5 = -2.5 and lands 1
    // inside the edge.
    const float x = focus->transform().position().x - cam->object().transform().position().x;
    const float margin = 0.2f * v.halfHeight;
    float shift = 0;
    if (x > v.halfWidth - margin)
        shift = (v.halfWidth - margin) - x;
    else if (x < -v.halfWidth + margin)
        shift = (-v.halfWidth + margin) - x;
    if (shift == 0)
        return;
    auto& tr = SkinPanel->transform();
    engine::Vec3 p = tr.localPosition();
    // std::clamp needs its lower bound not to exceed the upper one; the min ensures that even for
    // a positive LimitPanelDistance.
    p.x = std::clamp(p.x + shift, std::min(LimitPanelDistance, 0.0f), 0.0f);
    tr.setLocalPosition(p);
}

void SkinManager::checkTouch(engine::Vec3 position) {
    engine::SceneObject* hit = touchedObject(engine(), position);
    if (!hit || hit->tag() != tags::Tete)
        return;
    engine::SceneObject& tile = *hit;
    auto* sprite = tile.getComponent<engine::SpriteRenderer>();
    // Turns away unavailable tiles and, as long as the two tints differ, the tile already
    // selected.
    if (!sprite || sqrDistance(sprite->color, colorAvailibleSkin) >= kSameColour)
        return;
    // Gives the previously selected tile its available tint back. It has to precede the new tint
    // below, which it would otherwise overwrite.
    SkinCetermine();
    if (auto* d = tile.getComponent<SkinDetail>())
        skinSelection = d->Number;
    sprite->color = colorSelectionSkin;
    skinActive();
}

} // namespace game
