// Components without behaviour that only mark level objects for other components to find.
#pragma once

#include "engine/core/Component.h"

namespace game {

// A surface that bounces bullets back.
class reflect : public engine::Component {};

} // namespace game
