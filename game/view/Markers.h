// Components without behaviour for the view.
#pragma once

#include "engine/core/Component.h"

namespace game {

// Decoration that the camera's enleveContour strips from a level.
class art : public engine::Component {};

} // namespace game
