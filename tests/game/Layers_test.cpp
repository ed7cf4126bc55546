// The game's layer numbers against the names content/physics.json gives them: the collision
// matrix is written by name, the rules by number, and the two must mean the same layers.
#include "engine/physics/PhysicsSettings.h"
#include "game/Layers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

engine::PhysicsSettings gameSettings() {
    auto r = engine::loadPhysicsSettings(std::string(RB_CONTENT_DIR) + "/physics.json");
    EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].message());
    return r.settings.value_or(engine::PhysicsSettings{});
}

TEST(Layers, PhysicsFileNamesEveryGameLayerWithItsNumberAndNoOthers) {
    const engine::PhysicsSettings settings = gameSettings();
    for (const layers::NamedLayer& l : layers::kNamed) {
        EXPECT_EQ(settings.layerIndex(l.name), l.number) << l.name;
        EXPECT_EQ(settings.layerNames[l.number], l.name) << l.number;
    }
    int named = 0;
    for (const std::string& name : settings.layerNames)
        named += name.empty() ? 0 : 1;
    EXPECT_EQ(named, static_cast<int>(std::size(layers::kNamed)))
        << "physics.json names a layer the game does not know";
}

} // namespace
