// Components without behaviour that only mark objects of the hit feedback.
#pragma once

#include "engine/core/Component.h"

namespace game {

// A pooled particle object of the hit bursts.
class particle : public engine::Component {};

} // namespace game
