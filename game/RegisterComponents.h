// Registers every game component with the component registry, so content can name them.
#pragma once

namespace game {
void registerComponents();
} // namespace game
