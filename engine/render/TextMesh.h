// A line (or lines) of text in the world: labels, counters, menu captions. The height of a
// line is `characterSize` world units; the text is rasterised at the size it appears on
// screen, so it stays sharp at every zoom.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/render/Renderable.h"

#include <string>

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class TextMesh : public Renderable {
public:
    std::string text;
    float characterSize = 0.5f; // height of one line, world units
    Color color{1, 1, 1, 1};
    TextAnchor anchor = TextAnchor::MiddleCenter; // which point of the text sits on the object

    static void describe(FieldTable<TextMesh>& t);
    void render(DrawContext& dc) override;
};

} // namespace engine
