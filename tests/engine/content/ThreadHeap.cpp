/*
 * Replaces the program's global new and delete so that each block carries a hidden header naming
 * the thread that made it. Every form of new ends in allocate() and every form of delete in
 * release(), and the two must stay paired, because release() trusts the header in front of the
 * block. watch() turns counting on for the calling thread alone, while the totals are shared by
 * the program, so one thread should watch at a time.
 */
#include "ThreadHeap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace threadheap {

namespace {

thread_local char self; // its address names the thread
thread_local bool watching = false;
std::atomic<std::size_t> allocated{0}, foreign{0};

// Just before each block: where the underlying allocation starts, and who made it.
struct Header {
    void* base;
    // Only compared, not followed, so it may outlast the thread it names.
    const void* owner;
};
// The gap before a block is at least this alignment, so the header has to fit in it: two 8-byte
// pointers fill 16 bytes exactly.
static_assert(sizeof(Header) <= alignof(std::max_align_t));

void* allocate(std::size_t size, std::size_t align) {
    if (align < alignof(std::max_align_t))
        align = alignof(std::max_align_t);
    // Keeps the sum below from wrapping round to a small total.
    if (size > static_cast<std::size_t>(-1) - 2 * align)
        return nullptr;
    // One align of room for the header, then rounded up to a multiple of align, as aligned_alloc
    // wants. Size 20 at align 16 gives 51 / 16 * 16 = 48: 16 before the block and 32 for it.
    std::size_t total = (size + 2 * align - 1) / align * align;
    void* base = std::aligned_alloc(align, total);
    if (!base)
        return nullptr;
    auto* block = static_cast<char*>(base) + align;
    auto* h = reinterpret_cast<Header*>(block) - 1;
    h->base = base;
    h->owner = &self;
    if (watching)
        ++allocated;
    return block;
}

void release(void* block) {
    // Deleting null is legal, and null has no header to read.
    if (!block)
        return;
    auto* h = static_cast<Header*>(block) - 1;
    if (watching && h->owner != &self)
        ++foreign;
    // The block itself is not what aligned_alloc returned; base is.
    std::free(h->base);
}

void* allocateOrThrow(std::size_t size, std::size_t align) {
    if (void* p = allocate(size, align))
        return p;
    throw std::bad_alloc();
}

} // namespace

void watch() {
    allocated = 0;
    foreign = 0;
    watching = true;
}
void stop() {
    // The totals stay, so they can be read after stopping.
    watching = false;
}
std::size_t allocations() {
    return allocated;
}
std::size_t foreignFrees() {
    return foreign;
}

} // namespace threadheap

using threadheap::allocateOrThrow;
using threadheap::release;

void* operator new(std::size_t n) {
    return allocateOrThrow(n, 0);
}
void* operator new[](std::size_t n) {
    return allocateOrThrow(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
// Goes round allocateOrThrow because this form reports failure by returning null.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return threadheap::allocate(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return threadheap::allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return threadheap::allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return threadheap::allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// The size, like the alignment in the forms below, is not needed: the header already holds base.
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
