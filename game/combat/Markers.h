// Components without behaviour that only mark objects of the hit feedback and of hits.
#pragma once

#include "engine/core/Component.h"

namespace game {

// A pooled particle object of the hit bursts.
class particle : public engine::Component {};

// A hitting object that hurts harder: body parts take the heavy-hit damage from it.
class damPlus : public engine::Component {};

} // namespace game
