// Marks the fighter's second hand, which a held weapon pulls against its swing. Its fields
// are carried by the content and read by nothing.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

#include <string>

namespace game {

class Main : public engine::Component {
public:
    engine::Vec2 DirPLayer;
    std::string text;
    static void describe(engine::FieldTable<Main>& t) {
        t.field("DirPLayer", &Main::DirPLayer).field("text", &Main::text);
    }
};

} // namespace game
