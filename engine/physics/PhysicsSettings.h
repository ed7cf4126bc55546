// The physics settings that content gives: layer names, which layers collide, gravity and
// solver iterations. Read from content/physics.json; see engine/physics/README.md.
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kLayerCount = 32;

// Which of the 32 layers collide with which; always symmetric.
class CollisionMatrix {
public:
    // Every layer collides with every layer.
    static CollisionMatrix all();
    static CollisionMatrix none() { return {}; }

    bool collides(int a, int b) const;
    void set(int a, int b, bool collide);
    // Bit b of row a is set when a and b collide.
    std::uint32_t row(int a) const;
    bool operator==(const CollisionMatrix&) const = default;

private:
    std::array<std::uint32_t, kLayerCount> rows_{};
};

struct PhysicsSettings {
    std::array<std::string, kLayerCount> layerNames{};
    CollisionMatrix matrix = CollisionMatrix::all();
    Vec2 gravity{0, -9.81f};
    // A ragdoll's chains are long (foot to head: six bodies) and light bodies hang off heavy
    // ones; more iterations than Box2D's usual 8 / 3 keep hinges together and within their
    // limits on hard landings (figures in engine/physics/README.md).
    int velocityIterations = 12;
    int positionIterations = 10;

    // -1 when no layer has that name.
    int layerIndex(std::string_view name) const;
};

// One problem in a physics settings file.
struct PhysicsSettingsError {
    std::string file;
    std::string pointer; // JSON pointer of the offending value ("" for the whole document)
    std::string reason;
    std::string message() const; // "file: pointer: reason"
};

struct PhysicsSettingsResult {
    std::optional<PhysicsSettings> settings; // empty when there is any error
    std::vector<PhysicsSettingsError> errors;
    bool ok() const { return settings.has_value(); }
};

// Parses settings text; `file` names it in the errors. Every problem is reported, and a
// document with any problem is refused as a whole.
PhysicsSettingsResult parsePhysicsSettings(std::string_view text, std::string_view file);
PhysicsSettingsResult loadPhysicsSettings(const std::string& path);

} // namespace engine
