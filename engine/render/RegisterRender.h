// Registers the drawing components (camera, sprites, lines, text, particles) with their
// designer fields.
#pragma once

namespace engine {
void registerRenderComponents();
}
