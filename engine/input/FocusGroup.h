// A page of screen buttons that keyboard and gamepad can walk. While it is the active group
// of the highest `order`, the arrows or the stick move a visible focus among its buttons,
// "submit" (Enter, A) presses the focused one exactly as a touch at its place would, and
// "back" (Escape, B) presses the button named `back`. Its buttons are its descendants (and
// `extra`) with an enabled, solid collider that a touch at their centre lands on; the
// group's own object is never one (it may hold a collider that stops touches reaching what
// lies behind the page).
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <vector>

namespace engine {

class Input;

class FocusGroup : public Component {
public:
    int order = 0;                          // the highest active group takes the keys
    std::string back;                       // pressed by "back"; empty: nothing
    std::vector<Handle<SceneObject>> extra; // buttons outside the group's subtree
    Handle<SceneObject> first;              // focused first; else the first button in order
    Handle<SceneObject> cursor;             // placed over the focused button, sized to it

    static void describe(FieldTable<FocusGroup>& t);
    void onDisable() override;
    void onRunningChanged(bool running) override;

private:
    friend class Input;
    Input* input_ = nullptr; // the input whose list holds it
};

} // namespace engine
