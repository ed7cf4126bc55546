#include "engine/input/FocusGroup.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace engine {

void FocusGroup::describe(FieldTable<FocusGroup>& t) {
    t.field("order", &FocusGroup::order, FieldRange::finite(1000000),
            "the highest active group takes the keys")
        .field("back", &FocusGroup::back, "button pressed by Escape or B; empty: none")
        .field("extra", &FocusGroup::extra, "buttons outside the group's own objects")
        .field("first", &FocusGroup::first, "focused first; else the first button in order")
        .field("cursor", &FocusGroup::cursor, "placed over the focused button");
}

void FocusGroup::onDisable() {
    if (cursor)
        cursor->setActive(false);
}

// The input keeps the running groups in a list, so finding the page that takes the keys
// each frame does not search the scene.
void FocusGroup::onRunningChanged(bool running) {
    Input::followRunning(*this, running);
}

} // namespace engine
