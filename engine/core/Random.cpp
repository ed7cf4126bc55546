/*
 * Expands a 64-bit seed into four 32-bit state words and steps them to give integers and floats.
 * The bounded forms and value() draw through nextU32, so one shared sequence feeds them, and the
 * order of calls decides what each caller gets.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must be 1 to 31; k = 0 would shift by 32, which is undefined.
std::uint32_t rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
} // namespace

void Random::setSeed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    std::uint64_t a = splitMix(x), b = splitMix(x);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
    // The step in nextU32 is built from xors, shifts and rotations, which turn zero into zero, so
    // an all-zero state would repeat for ever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0)
        s_[0] = 1;
}

std::uint32_t Random::nextU32() {
    std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int Random::range(int min, int max) {
    if (max <= min)
        return min;
    // Lemire's multiply-and-reject: unbiased for every span.
    std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    std::uint64_t m = static_cast<std::uint64_t>(nextU32()) * span;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span: span 6 gives 4, so a draw whose low is below 4 is thrown away.
        std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(nextU32()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float Random::value() {
    // 24 random bits over 2^24 - 1, so that both 0 and 1 come out.
    return static_cast<float>(nextU32() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

} // namespace engine
