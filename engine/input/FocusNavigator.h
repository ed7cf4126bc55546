// Moves a focus among the buttons of the active focus group (FocusGroup.h) for keyboard
// and gamepad, and turns "submit" and "back" into touches where the buttons are, so the
// game's touch code sees one kind of input. Part of Input: it runs at the start of each
// frame with the frame's navigation and stick, and places the group's cursor before the
// frame is drawn.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace engine {

class Engine;
class FocusGroup;
class SceneObject;

enum class NavAction { Up, Down, Left, Right, Submit, Back };
const char* navActionName(NavAction a);
// False when the name is none of up, down, left, right, submit, back.
bool navActionFromName(std::string_view name, NavAction& out);

class FocusNavigator {
public:
    // Stick travel that counts as a push, the wait before a held push repeats, and the
    // repeat period (seconds of real time).
    static constexpr float kPush = 0.5f;
    static constexpr float kRepeatDelay = 0.45f;
    static constexpr float kRepeatPeriod = 0.15f;

    FocusNavigator();

    // One frame: `actions` in order, the stick's current value, the real frame step;
    // `fingerBegan` when a real finger went down (the focus then hides until the next key).
    // Returns the buttons to touch this frame, in order.
    const std::vector<SceneObject*>& update(Engine& engine, const std::vector<NavAction>& actions,
                                            Vec2 stick, float dt, bool fingerBegan);
    // Puts the cursor over the focused button (or hides it).
    void placeCursor();

    FocusGroup* group() const;
    // The focused button, or null while no group is active.
    SceneObject* focused() const;
    bool cursorShown() const { return shown_; }

private:
    FocusGroup* findGroup(Engine& engine);
    void collect(Engine& engine, FocusGroup& g);
    bool isButton(Engine& engine, SceneObject& o) const;
    void move(Vec2 dir);
    SceneObject* firstButton() const;
    void showCursor(Handle<SceneObject> cursor, bool on);

    Handle<FocusGroup> group_;
    Handle<SceneObject> focus_;
    std::vector<FocusGroup*> groups_;
    std::vector<SceneObject*> buttons_;
    std::vector<SceneObject*> presses_;
    bool shown_ = false;
    Vec2 held_;
    float heldFor_ = 0, nextRepeat_ = 0;
};

} // namespace engine
