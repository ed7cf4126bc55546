// Marker for the root of one fighter (or any assembly): colliders at or under this object
// never collide with each other, while each copy of a template gets a group of its own.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace engine {

namespace physics_detail {
class WorldImpl;
}

class CollisionGroup : public Component {
public:
    CollisionGroup() : id_(nextId()) {}
    std::uint32_t id() const { return id_; }

    // Colliders already in the world re-read their group.
    void onCreate() override;
    void onDestroyed() override;

private:
    static std::uint32_t nextId() {
        static std::uint32_t counter = 0;
        return ++counter;
    }
    std::uint32_t id_;
    bool leaving_ = false;
    friend class physics_detail::WorldImpl;
};

} // namespace engine
