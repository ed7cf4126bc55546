#include "game/RegisterComponents.h"

#include "engine/core/ComponentType.h"

namespace game {

void registerComponents() {
    [[maybe_unused]] auto& registry = engine::ComponentRegistry::global();
    // Each subsystem's components are added here as they are built.
}

} // namespace game
