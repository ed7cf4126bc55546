/*
 * An open-addressing hash table with linear probing, keyed by 64-bit pair keys. Key 0 marks an
 * empty slot, so it can't be stored. Probes stop at the first empty slot, which is why erase
 * closes the gap it leaves.
 */
#include "engine/physics/PairTable.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {
std::size_t hashKey(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
}
} // namespace

PairTable::PairTable() {
    // The size must stay a power of two, as size - 1 serves as the index mask.
    slots_.resize(1024);
}

PairTable::Entry* PairTable::find(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hashKey(key) & mask; slots_[i].key; i = (i + 1) & mask)
        if (slots_[i].key == key)
            return &slots_[i];
    return nullptr;
}

PairTable::Entry& PairTable::insert(std::uint64_t key) {
    // Keeps the table at most half full, so probes end; 1024 slots grow at the 513th entry.
    // Growing invalidates earlier Entry pointers.
    if ((size_ + 1) * 2 > slots_.size())
        grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashKey(key) & mask;
    for (; slots_[i].key; i = (i + 1) & mask)
        if (slots_[i].key == key)
            return slots_[i];
    slots_[i] = Entry{};
    slots_[i].key = key;
    ++size_;
    return slots_[i];
}

void PairTable::erase(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashKey(key) & mask;
    while (slots_[i].key && slots_[i].key != key)
        i = (i + 1) & mask;
    if (!slots_[i].key)
        return;
    slots_[i] = Entry{};
    --size_;
    // Backward-shift the run after the hole so every probe still finds its key.
    for (std::size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
        std::size_t home = hashKey(slots_[j].key) & mask;
        // An entry stays if its home lies after the hole, counted cyclically. With the hole at 5
        // and an entry at 7, home 6 stays and home 4 moves.
        bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays)
            continue;
        slots_[i] = slots_[j];
        slots_[j] = Entry{};
        i = j;
    }
}

void PairTable::clear() {
    std::fill(slots_.begin(), slots_.end(), Entry{});
    size_ = 0;
}

void PairTable::grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Entry{});
    size_ = 0;
    // Homes depend on the mask, so entries are inserted again.
    for (const Entry& e : old)
        if (e.key)
            insert(e.key) = e;
}
} // namespace engine::physics_detail
