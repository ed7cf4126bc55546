// The knock-out replay. It keeps the last seconds of every body's pose and, a moment after
// the last enemy of a level or the player goes down, shows them again in slow motion from
// a camera that frames both fighters; any input skips it. The game then goes on exactly
// where it stood: the replay only draws the recorded poses (the real ones are back before
// anything else runs), and while it plays the frame loop holds every step, callback and
// scheduled call. The settings page's "replay" switch turns it off.
#pragma once

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderable.h"
#include "game/replay/BodyRecorder.h"

#include <vector>

namespace game {

class UnitLife;

class KnockoutReplay : public engine::Renderable,
                       private engine::FrameHold,
                       private engine::DrawOverride {
public:
    // The saved setting: 1 (the default) replays knock-outs, 0 does not.
    static constexpr const char* kSetting = "replay";

    float seconds = 4;      // game time kept and shown again
    float speed = 0.4f;     // seconds of the recording shown per real second
    int delaySteps = 50;    // physics steps from the knock-out to the replay
    float margin = 3.5f;    // world units kept around the two fighters
    float minSize = 6;      // the replay camera's view size, at least
    float maxSize = 18;     // ... and at most
    float skipAfter = 0.3f; // real seconds before input skips (a last tap is no skip)
    float linger = 0.6f;    // real seconds on the last pose before the game goes on
    int bodyRoom = 256;     // bodies the ring has room for before it grows

    static void describe(engine::FieldTable<KnockoutReplay>& t);
    static bool enabled(engine::Engine& engine);

    void onStart() override;
    void onPhysicsStep() override;
    void onDestroyed() override;
    void render(engine::DrawContext& dc) override;
    bool screenSpace() const override { return true; }

    // Shows the recording now: `downed` went down, `other` is the fighter it faced (either
    // may be null). False when the switch is off or nothing is recorded yet.
    bool play(const UnitLife* downed, const UnitLife* other);
    // Ends the replay; the game goes on from the next frame.
    void skip();
    bool replaying() const { return replaying_; }
    // A knock-out was seen and the replay will start after the delay.
    bool armed() const { return countdown_ > 0; }

    const PoseRing& ring() const { return recorder_.ring(); }
    // The ring's track of a body, -1 when it is not recorded.
    int trackOf(const engine::RigidBody& body) const { return recorder_.trackOf(body); }
    // Seconds of game time from the oldest pose held to the newest.
    float span() const;

private:
    void heldFrame(float realDt) override;
    void beforeDraw() override;
    bool draws(const engine::Renderable& item) const override;
    void afterDraw() override;

    void watch();
    void arm(const UnitLife* downed, const UnitLife* other);
    const UnitLife* lastDownedEnemy();
    const UnitLife* nearestEnemy(const UnitLife& to);
    int centreTrack(const UnitLife* fighter) const;
    bool skipAsked();
    void frame(engine::Vec2& centre, float& size) const;

    BodyRecorder recorder_;
    std::vector<UnitLife*> lifeScratch_;

    engine::Handle<UnitLife> player_;
    bool playerDown_ = false;
    int lastEnemies_ = 0;
    int countdown_ = 0;
    engine::Handle<UnitLife> downed_, other_;

    bool replaying_ = false;
    bool drawing_ = false; // the draw override is in place
    float realClock_ = 0, playClock_ = 0, lingerClock_ = 0, lastDt_ = 0;
    int subjectTrack_ = -1, otherTrack_ = -1;
    engine::Vec2 lastStick_;
    engine::Vec2 camCentre_;
    float camSize_ = 0;
    bool camFresh_ = true;
    engine::SceneObject* camObject_ = nullptr;
    RecordedPose savedCam_;
    float savedCamSize_ = 0;
};

} // namespace game
