#include "game/RegisterComponents.h"

#include "engine/core/ComponentType.h"
#include "game/objects/DestroyInTime.h"
#include "game/objects/Markers.h"

namespace game {

void registerComponents() {
    auto& r = engine::ComponentRegistry::global();
    // objects
    r.add<DestroyInTime>("DestroyInTime");
    r.add<Main>("Main");
    r.add<damPlus>("damPlus");
    r.add<reflect>("reflect");
    r.add<art>("art");
    r.add<particle>("particle");
    r.add<missile>("missile");
}

} // namespace game
