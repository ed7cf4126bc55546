#include "game/ui/frameps.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <cstdio>

namespace game {

void frameps::describe(engine::FieldTable<frameps>& t) {
    t.field("avgFrameRate", &frameps::avgFrameRate, "frames per second of game time")
        .field("TextFps", &frameps::TextFps, "the text; its own when empty");
}

void frameps::onStart() {
    if (!TextFps)
        TextFps = object().getComponent<engine::TextMesh>();
}

void frameps::onFrame() {
    const double t = time().time;
    // Before the first game time has passed there is no rate to tell (it would read inf).
    if (t > 0)
        avgFrameRate = static_cast<float>(static_cast<double>(time().frameCount) / t);
    if (!TextFps)
        return;
    TextFps->setEnabled(shown);
    if (!shown)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(avgFrameRate));
    if (TextFps->text != text)
        TextFps->text = text;
}

} // namespace game
