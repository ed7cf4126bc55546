// Registers the input components (the on-screen joystick) with their designer fields.
#pragma once

namespace engine {
void registerInputComponents();
}
