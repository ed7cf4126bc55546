// The game's one seedable random generator (xoshiro128**). Integer ranges exclude the upper
// bound; float ranges include both. Same seed, same numbers, on every platform.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }

    void setSeed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    std::uint32_t nextU32();
    // min..max-1; min when max <= min.
    int range(int min, int max);
    // min..max, both included.
    float range(float min, float max);
    // 0..1, both included.
    float value();

private:
    std::uint64_t seed_ = 1;
    std::uint32_t s_[4] = {};
};

} // namespace engine
