// Touching fixture pairs per collider pair, so that colliders of several shapes begin and
// end once. Included only by this folder's sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

class PairTable {
public:
    struct Entry {
        std::uint64_t key = 0; // 0: empty slot (collider ids start at 1)
        std::int32_t count = 0;
        bool trigger = false;
        bool pendingEnd = false; // ended by a shape rebuild; may resume in the next step
    };
    PairTable();
    Entry* find(std::uint64_t key);
    Entry& insert(std::uint64_t key);
    void erase(std::uint64_t key);
    void clear();
    std::size_t size() const { return size_; }

private:
    void grow();
    std::vector<Entry> slots_;
    std::size_t size_ = 0;
};

} // namespace engine::physics_detail
