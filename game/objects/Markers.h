// Components without behaviour that only mark objects for other components to find.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"

#include <string>

namespace game {

// The fighter's second hand; a held weapon pulls it against its swing. Its fields are
// carried by the content but read by nothing.
class Main : public engine::Component {
public:
    engine::Vec2 DirPLayer;
    std::string text;
    static void describe(engine::FieldTable<Main>& t) {
        t.field("DirPLayer", &Main::DirPLayer).field("text", &Main::text);
    }
};

// A heavy hitter: hits from it count as strong blows.
class damPlus : public engine::Component {};
// A surface that bounces bullets back.
class reflect : public engine::Component {};
// Decoration that the camera can strip from a level.
class art : public engine::Component {};
// A pooled particle object of a hit effect.
class particle : public engine::Component {};
// A homing body.
class missile : public engine::Component {};

} // namespace game
