/*
 * Adds Joystick and FocusGroup to the global component registry, each under its own class name.
 */
#include "engine/input/RegisterInput.h"

#include "engine/input/FocusGroup.h"
#include "engine/input/Joystick.h"

namespace engine {

void registerInputComponents() {
    ComponentRegistry::global().add<Joystick>("Joystick");
    ComponentRegistry::global().add<FocusGroup>("FocusGroup");
}

} // namespace engine
