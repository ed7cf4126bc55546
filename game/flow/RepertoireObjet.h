// An object pool: makes pooledAmount switched-off copies of one template when it starts, so
// that objects needed again and again are switched on and off instead of made and destroyed.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace game {

class RepertoireObjet : public engine::Component {
public:
    template <class T> using H = engine::Handle<T>;
    H<engine::SceneObject> bloc;               // the template pooled
    int pooledAmount = 0;                      // copies made at start
    std::vector<H<engine::SceneObject>> blocs; // the copies

    static void describe(engine::FieldTable<RepertoireObjet>& t);
    void onStart() override;

    // The first copy that is switched off and still exists, or null when all are in use.
    engine::SceneObject* idle() const;
};

} // namespace game
