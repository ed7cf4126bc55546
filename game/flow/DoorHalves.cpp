/*
 * Fits the two door halves to a given opening, sets their drawing order, and gathers and switches
 * the cabin's colliders. No state is kept here: callers hold the opening and the collider list.
 */
#include "game/flow/DoorHalves.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"

namespace game::door {

namespace {
void place(engine::SceneObject* half, float x, float d) {
    if (!half)
        return;
    half->transform().setLocalPosition({x, kHalfY, kHalfZ});
    // The centre moves by d while the width loses 2d, so for a sprite one unit wide the outer edge
    // stays at kSpan / 2 = 1.803. The width goes from 1.7998 at d = 0.9031 to 0.2132 at 1.6964.
    half->transform().setLocalScale({halfWidth(d), kHalfHeight, 1});
}
void order(engine::SceneObject* half, int sortingOrder) {
    if (!half)
        return;
    if (auto* s = half->getComponent<engine::SpriteRenderer>())
        s->sortingOrder = sortingOrder;
}
} // namespace

void placeHalves(float d, engine::SceneObject* right, engine::SceneObject* left) {
    place(right, d, d);
    place(left, -d, d);
}

void setHalvesOrder(engine::SceneObject* right, engine::SceneObject* left, int sortingOrder) {
    order(right, sortingOrder);
    order(left, sortingOrder);
}

void cabinColliders(engine::SceneObject* cabin,
                    std::vector<engine::Handle<engine::BoxCollider>>& out) {
    // Cleared before the null test, so a missing cabin yields an empty list.
    out.clear();
    if (!cabin)
        return;
    std::vector<engine::BoxCollider*> found;
    cabin->getComponents(found);
    out.assign(found.begin(), found.end());
}

void enableAll(const std::vector<engine::Handle<engine::BoxCollider>>& colliders, bool on) {
    for (auto& c : colliders)
        if (c)
            c->setEnabled(on);
}

} // namespace game::door
