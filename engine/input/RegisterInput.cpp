#include "engine/input/RegisterInput.h"

#include "engine/input/Joystick.h"

namespace engine {

void registerInputComponents() {
    ComponentRegistry::global().add<Joystick>("Joystick");
}

} // namespace engine
