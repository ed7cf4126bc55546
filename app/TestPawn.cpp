/*
 * Steers the marker from its joystick handle on physics steps and, on frames, turns each beginning
 * touch into one count, with a sound if it lands on a button. Touch positions pass through the
 * main camera into world space, where they are compared with button objects found by name. The
 * counters only go up here.
 */
#include "app/TestPawn.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace app {

using namespace engine;

// These names are what a trace field such as "Pawn:TestPawn.hits" is looked up by.
void TestPawn::describe(FieldTable<TestPawn>& t) {
    t.field("speed", &TestPawn::speed, FieldRange::nonNegative(fieldLimits::kSpeed))
        .field("joystick", &TestPawn::joystick)
        .field("hits", &TestPawn::hits, FieldRange::count(fieldLimits::kSteps))
        .field("kicks", &TestPawn::kicks, FieldRange::count(fieldLimits::kSteps))
        .field("shots", &TestPawn::shots, FieldRange::count(fieldLimits::kSteps))
        .field("misses", &TestPawn::misses, FieldRange::count(fieldLimits::kSteps));
}

void TestPawn::onPhysicsStep() {
    if (!joystick)
        return;
    Vec2 v = joystick->value();
    Transform& tr = object().transform();
    Vec3 p = tr.position();
    // Scaling by the step length keeps the speed independent of the step rate: full stick at speed
    // 4 moves 0.08 units in a 0.02 s step. The depth z is kept.
    tr.setPosition(Vec3{p.xy() + v * (speed * time().fixedDeltaTime), p.z});
}

void TestPawn::onFrame() {
    Input* input = Input::of(engine());
    Camera* cam = Camera::main(scene());
    if (!input || !cam)
        return;
    for (const Touch& t : input->touches()) {
        if (t.phase != TouchPhase::Began)
            continue;
        Vec2 w = cam->screenToWorldPoint(Vec3{t.position, 0}).xy();
        // The buttons are circles of diameter 1.1; this scene has no physics, so the
        // test looks at the sprites directly.
        const char* hit = nullptr;
        // Squared lengths avoid a root: the radius 0.55 gives a limit of 0.3025, and a touch
        // exactly on the edge still counts.
        for (const char* name : {"Hit", "Kick", "Shoot"})
            if (SceneObject* b = scene().find(name))
                if (sqrDistance(b->transform().position().xy(), w) <= 0.55f * 0.55f)
                    hit = name;
        if (!hit) {
            ++misses;
            continue;
        }
        // A string_view compares the text, where two char pointers would compare addresses.
        std::string_view h = hit;
        (h == "Hit" ? hits : h == "Kick" ? kicks : shots)++;
        if (auto* src = cam->object().getComponent<AudioSource>())
            src->playOneShot(ClipLibrary::builtIn().find(h == "Hit"    ? "hit1"
                                                         : h == "Kick" ? "kick"
                                                                       : "shot1"));
    }
}

} // namespace app
