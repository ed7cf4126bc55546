/*
 * Gives each rigid body found in the scene a track in the pose ring and writes its local pose
 * there once per step. For drawing, show() stores the real poses and puts blended recorded ones in
 * their place, and restore() reverses that. Saved poses are matched to bodies by their place in
 * bodies_, so that list must not change between the two calls.
 */
#include "game/replay/BodyRecorder.h"

#include "engine/core/SceneObject.h"

namespace game {

void BodyRecorder::reset(int samples, int bodies) {
    ring_.reset(samples, bodies);
    bodies_.clear();
    bodies_.reserve(static_cast<std::size_t>(bodies));
    saved_.reserve(static_cast<std::size_t>(bodies));
    scratch_.reserve(static_cast<std::size_t>(bodies));
    // A body count is not negative, so the first record() after a reset scans the scene.
    seenBodies_ = -1;
    lostBody_ = showing_ = false;
}

int BodyRecorder::trackOf(const engine::RigidBody& body) const {
    for (const Tracked& t : bodies_)
        if (t.body.get() == &body)
            return t.track;
    return -1;
}

engine::RigidBody* BodyRecorder::bodyOf(int track) const {
    for (const Tracked& t : bodies_)
        if (t.track == track)
            return t.body.get();
    return nullptr;
}

void BodyRecorder::rescan(engine::Scene& scene) {
    scratch_.clear();
    scene.findObjectsOfType(scratch_, true);
    for (engine::RigidBody* rb : scratch_)
        if (trackOf(*rb) < 0)
            bodies_.push_back({rb, ring_.addTrack()});
    scratch_.clear();
    if (saved_.size() < bodies_.size())
        saved_.resize(bodies_.size());
}

void BodyRecorder::record(engine::Scene& scene, int bodyCount) {
    // A body destroyed and another made between two steps leave the count equal; lostBody_ forces
    // the scan that finds the new one.
    if (bodyCount != seenBodies_ || lostBody_) {
        seenBodies_ = bodyCount;
        lostBody_ = false;
        rescan(scene);
    }
    // The sample is opened first because write() fills the newest one.
    ring_.beginSample();
    for (std::size_t i = 0; i < bodies_.size();) {
        engine::RigidBody* rb = bodies_[i].body.get();
        if (!rb) {
            // A destroyed body: its room goes back to the ring, its place to the last one.
            ring_.dropTrack(bodies_[i].track);
            bodies_[i] = bodies_.back();
            bodies_.pop_back();
            lostBody_ = true;
            // The former last entry now sits at i, so i stays and that body is written too.
            continue;
        }
        const engine::Transform& t = rb->object().transform();
        ring_.write(bodies_[i].track, {t.localPosition(), t.localRotation()});
        ++i;
    }
}

void BodyRecorder::show(float age) {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        engine::RigidBody* rb = bodies_[i].body.get();
        if (!rb)
            continue;
        engine::Transform& t = rb->object().transform();
        saved_[i] = {t.localPosition(), t.localRotation()};
        const RecordedPose p = ring_.sample(bodies_[i].track, age);
        t.setLocalPoseUnseen(p.position, p.rotation);
    }
    showing_ = true;
}

void BodyRecorder::restore() {
    // With no show() in force, saved_ may hold old poses that would move the bodies.
    if (!showing_)
        return;
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (engine::RigidBody* rb = bodies_[i].body.get())
            rb->object().transform().setLocalPoseUnseen(saved_[i].position, saved_[i].rotation);
    showing_ = false;
}

} // namespace game
