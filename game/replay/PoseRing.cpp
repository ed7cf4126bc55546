/*
 * Keeps the last capacity_ poses of each track in one array, as a row of capacity_ entries per
 * track. beginSample() opens a new sample, then write() stores a track's pose in it; at() and
 * sample() read back by age, counted from the newest. Dropped tracks are reused before new ones
 * are made.
 */
#include "game/replay/PoseRing.h"

#include <algorithm>
#include <cmath>

namespace game {

void PoseRing::reset(int samples, int tracks) {
    capacity_ = std::max(samples, 1);
    size_ = 0;
    written_ = 0;
    tracks_.clear();
    free_.clear();
    const std::size_t room = static_cast<std::size_t>(std::max(tracks, 1));
    tracks_.reserve(room);
    free_.reserve(room);
    poses_.assign(room * capacity_, RecordedPose{});
}

int PoseRing::addTrack() {
    int track;
    if (!free_.empty()) {
        track = free_.back();
        free_.pop_back();
    } else {
        track = trackCount();
        tracks_.push_back(Track::Fresh);
        const std::size_t need = tracks_.size() * capacity_;
        // With a capacity of 100 and 200 poses held, a third track needs 300 and gets 400, so a
        // fourth fits too.
        if (poses_.size() < need)
            poses_.resize(std::max(need, poses_.size() * 2)); // a body joined past the room
    }
    // A reused row still holds the former body's poses; Fresh makes the next write() replace them
    // all.
    tracks_[track] = Track::Fresh;
    return track;
}

void PoseRing::dropTrack(int track) {
    // A second drop would list the track twice and hand it to two bodies.
    if (!live(track))
        return;
    tracks_[track] = Track::Dropped;
    free_.push_back(track);
}

bool PoseRing::live(int track) const {
    return track >= 0 && track < trackCount() && tracks_[track] != Track::Dropped;
}

void PoseRing::beginSample() {
    ++written_;
    size_ = static_cast<int>(std::min<std::int64_t>(written_, capacity_));
}

void PoseRing::write(int track, RecordedPose pose) {
    if (!live(track) || written_ == 0)
        return;
    if (tracks_[track] == Track::Fresh) {
        // The steps before the body was there show it where it was first seen.
        const auto first = poses_.begin() + static_cast<std::ptrdiff_t>(track) * capacity_;
        std::fill(first, first + capacity_, pose);
        tracks_[track] = Track::Written;
        return;
    }
    slot(track, written_ - 1) = pose;
}

RecordedPose PoseRing::at(int track, int age) const {
    if (!live(track) || size_ == 0)
        return {};
    age = std::clamp(age, 0, size_ - 1);
    return slot(track, written_ - 1 - age);
}

RecordedPose PoseRing::sample(int track, float age) const {
    if (size_ == 0)
        return {};
    age = std::clamp(age, 0.0f, static_cast<float>(size_ - 1));
    // Age 1.25 blends samples 2 and 1 with t = 0.75; a whole age picks the same sample twice, so
    // its pose comes back unchanged.
    const int older = static_cast<int>(std::ceil(age));
    const int newer = static_cast<int>(std::floor(age));
    const RecordedPose a = at(track, older), b = at(track, newer);
    const float t = static_cast<float>(older) - age; // 0 at the older sample, 1 at the newer
    return {a.position + (b.position - a.position) * t, a.rotation + (b.rotation - a.rotation) * t};
}

} // namespace game
