// The last few seconds of many bodies' poses, one sample per physics step, in one block
// of memory sized when recording starts and grown only when a body joins beyond the room
// kept for it: writing a step's poses never allocates. The oldest sample goes as a new
// one comes once the ring is full.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace game {

// A body's pose local to its parent, as the physics writes it to its object.
struct RecordedPose {
    engine::Vec3 position;
    float rotation = 0; // degrees
};

class PoseRing {
public:
    // Room for `samples` steps and, before the block grows, `tracks` bodies. Forgets
    // every sample and track.
    void reset(int samples, int tracks);

    int capacity() const { return capacity_; }
    // Samples held: the steps recorded, up to the capacity.
    int size() const { return size_; }
    // Steps recorded since the reset, all of them.
    std::int64_t written() const { return written_; }

    // A track for a body that appears now; for the steps before it was there it reads as
    // its first pose. Reuses a dropped track's room when there is one.
    int addTrack();
    // The track's room goes back to the pool; its index may come back from addTrack.
    void dropTrack(int track);
    int trackCount() const { return static_cast<int>(tracks_.size()); }
    bool live(int track) const;

    // A new step: the poses written until the next one belong to it. Every live track is
    // written once a step.
    void beginSample();
    void write(int track, RecordedPose pose);

    // The pose `age` samples before the newest (0 the newest, size() - 1 the oldest).
    RecordedPose at(int track, int age) const;
    // The pose at a fractional age, between the two samples around it.
    RecordedPose sample(int track, float age) const;

private:
    RecordedPose& slot(int track, std::int64_t step) {
        return poses_[static_cast<std::size_t>(track) * capacity_ + step % capacity_];
    }
    const RecordedPose& slot(int track, std::int64_t step) const {
        return poses_[static_cast<std::size_t>(track) * capacity_ + step % capacity_];
    }

    int capacity_ = 0;
    int size_ = 0;
    std::int64_t written_ = 0; // samples begun; the newest is written_ - 1
    enum class Track : std::uint8_t { Dropped, Fresh, Written };
    std::vector<RecordedPose> poses_; // track after track, `capacity_` slots each
    std::vector<Track> tracks_;
    std::vector<int> free_; // dropped tracks
};

} // namespace game
