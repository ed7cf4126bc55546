// Components without behaviour for the weapons subsystem.
#pragma once

#include "engine/core/Component.h"

namespace game {

// An object that makes a homing body swerve when it comes within a unit of it (normally
// the homing bodies themselves).
class missile : public engine::Component {};

} // namespace game
