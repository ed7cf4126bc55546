// One finger on the screen in one frame, as the game's touch loops read it. Positions are
// pixels with the origin at the bottom-left corner, y up (the camera's screen space).
#pragma once

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* touchPhaseName(TouchPhase p);

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition; // since the previous frame
};

// A raw finger change as the platform (or a script) reports it, before it is folded into
// the frame's touches.
enum class FingerAction { Down, Move, Up, Cancel };

const char* fingerActionName(FingerAction a);

struct FingerEvent {
    FingerAction action = FingerAction::Down;
    int fingerId = 0;
    Vec2 position;
};

} // namespace engine
