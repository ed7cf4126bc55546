// Small scenes built in code, for checking drawing, input, recordings and traces without the
// game's content: "render-test" (shapes of known colours, text, particles, a line, the
// joystick) and "input-test" (a marker steered by the joystick and three screen buttons).
#pragma once

namespace engine {
class Engine;
}

namespace app {

inline constexpr int kRenderTestScene = 900;
inline constexpr int kInputTestScene = 901;

// Registers both scenes (numbers 900 and 901) with the engine.
void registerTestScenes(engine::Engine& engine);

} // namespace app
