// Every body of the scene recorded into a ring of poses, one sample per physics step, and
// a drawing of a recorded moment: the bodies put at their poses of then, and back. The
// list of bodies is looked at again only when bodies came or went, so a step of
// recording allocates nothing once every body has its track.
#pragma once

#include "engine/core/Scene.h"
#include "engine/physics/RigidBody.h"
#include "game/replay/PoseRing.h"

#include <vector>

namespace game {

class BodyRecorder {
public:
    // Room for `samples` steps and `bodies` bodies before anything grows. Forgets all.
    void reset(int samples, int bodies);

    // One step: the pose every body of the scene has now. `bodyCount` is the physics
    // world's count, which tells when bodies came or went.
    void record(engine::Scene& scene, int bodyCount);

    const PoseRing& ring() const { return ring_; }
    // The ring's track of a body, -1 when it is not recorded.
    int trackOf(const engine::RigidBody& body) const;
    // The body of a track, null when it is gone.
    engine::RigidBody* bodyOf(int track) const;

    // Puts every recorded body at its pose `age` samples before the newest (fractional
    // ages blend two samples), without the physics seeing a move; restore() puts the real
    // poses back bit for bit. Nothing else may run in between.
    void show(float age);
    void restore();

private:
    struct Tracked {
        engine::Handle<engine::RigidBody> body;
        int track = -1;
    };
    void rescan(engine::Scene& scene);

    PoseRing ring_;
    std::vector<Tracked> bodies_;
    std::vector<RecordedPose> saved_; // the real poses while show() is in force
    std::vector<engine::RigidBody*> scratch_;
    int seenBodies_ = -1;
    bool lostBody_ = false;
    bool showing_ = false;
};

} // namespace game
