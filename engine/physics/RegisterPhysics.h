// Registers every physics component and its designer fields with the component registry,
// so content can create them and instantiation can copy them.
#pragma once

namespace engine {

void registerPhysicsComponents();

} // namespace engine
