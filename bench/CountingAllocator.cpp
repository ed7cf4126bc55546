/*
 * Replaces the global allocation operators with ones built on malloc and free, which add to a
 * process-wide counter. While tracing is on, the throwing forms also pass through record(), which
 * groups equal call stacks in a fixed table. A caller turns tracing on, runs the code of interest,
 * turns it off and prints; printing sorts the table and empties it for the next run.
 */
#include "bench/CountingAllocator.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Initialised at compile time, so allocations made by static constructors are counted too.
std::atomic<std::uint64_t> allocations{0};

constexpr int kDepth = 24;
constexpr int kStacks = 256;
struct Stack {
    void* frames[kDepth];
    int depth = 0;
    std::uint64_t count = 0;
};
// Static storage instead of a container: growing one would call operator new from inside the
// recording.
Stack stacks[kStacks];
int stackCount = 0;
std::uint64_t untraced = 0; // allocations whose stack found no room
std::atomic<bool> tracing{false};
// Stops recursion: if taking a backtrace allocates, the nested operator new returns from record()
// at once. Being per thread, it does not silence other threads.
thread_local bool inTrace = false;

// Kept out of line, so that the frames to skip are always these two and operator new.
__attribute__((noinline)) void record() {
    if (inTrace)
        return;
    inTrace = true;
    constexpr int kSkip = 3; // record(), allocate() and operator new
    void* frames[kDepth + kSkip];
    // The buffer has three extra places, so up to 24 caller frames remain after the skip. A
    // backtrace of 10 frames leaves 7, and one shorter than the skip is clamped to 0.
    const int n = std::max(0, backtrace(frames, kDepth + kSkip) - kSkip);
    void** f = frames + kSkip;
    bool found = false;
    // Depths are compared first, so a stack is not taken for a longer one that begins with the
    // same frames.
    for (int i = 0; i < stackCount && !found; ++i)
        if (stacks[i].depth == n && std::memcmp(stacks[i].frames, f, sizeof(void*) * n) == 0) {
            ++stacks[i].count;
            found = true;
        }
    if (!found) {
        if (stackCount < kStacks) {
            Stack& s = stacks[stackCount++];
            std::memcpy(s.frames, f, sizeof(void*) * n);
            s.depth = n;
            s.count = 1;
        } else {
            // With the table full, new stacks are only counted, which keeps the printed total
            // right.
            ++untraced;
        }
    }
    inTrace = false;
}

__attribute__((noinline)) void* allocate(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (tracing.load(std::memory_order_relaxed))
        record();
    // malloc(0) may return null, which would look like a failure here, so a request for no bytes
    // asks for one.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

// The count is never reset; callers take the difference between two readings.
std::uint64_t bench::allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

void bench::traceAllocations(bool on) {
    if (on) {
        // The unwinder loads its library on first use, which allocates: do it now.
        void* warm[2];
        backtrace(warm, 2);
    }
    // Switched on after the warm-up, so that the first use of the unwinder is not traced as part
    // of the measured code.
    tracing.store(on, std::memory_order_relaxed);
}

bool bench::tracingAllocations() {
    return tracing.load(std::memory_order_relaxed);
}

// Tracing is paused while the table is sorted and printed, so allocations made by the printing do
// not alter it, and the earlier setting is restored at the end.
void bench::printAllocationTraces(std::FILE* out, int maxStacks, int maxFrames) {
    const bool was = tracing.exchange(false);
    Stack* end = stacks + stackCount;
    std::sort(stacks, end, [](const Stack& a, const Stack& b) { return a.count > b.count; });
    // Starts from the stacks that found no room: counts of 5 and 3 with 2 untraced give 10.
    std::uint64_t total = untraced;
    for (Stack* s = stacks; s != end; ++s)
        total += s->count;
    std::fprintf(out, "%llu traced allocations, %d distinct stacks\n",
                 static_cast<unsigned long long>(total), stackCount);
    for (int i = 0; i < std::min(stackCount, maxStacks); ++i) {
        const Stack& s = stacks[i];
        std::fprintf(out, "-- %llu x\n", static_cast<unsigned long long>(s.count));
        for (int k = 0; k < std::min(s.depth, maxFrames); ++k) {
            Dl_info info{};
            if (!dladdr(s.frames[k], &info) || !info.dli_fname) {
                std::fprintf(out, "   %p\n", s.frames[k]);
                continue;
            }
            // A return address: the call is the byte before.
            const auto offset = reinterpret_cast<std::uintptr_t>(s.frames[k]) -
                                reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
            char* name = nullptr;
            int status = 0;
            // Demangling yields null for a name that is not a C++ one, such as a C function; the
            // plain symbol is printed then.
            if (info.dli_sname)
                name = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            std::fprintf(out, "   %s 0x%lx %s\n", info.dli_fname,
                         static_cast<unsigned long>(offset),
                         name             ? name
                         : info.dli_sname ? info.dli_sname
                                          : "");
            // The demangler allocates its result with malloc, so it is released with free; null is
            // harmless.
            std::free(name);
        }
    }
    // Resetting the number of stacks is enough, since record() overwrites a slot's frames, depth
    // and count when it takes it.
    stackCount = 0;
    untraced = 0;
    tracing.store(was);
}

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
// Failure is reported as null instead of an exception. These forms are counted but not traced, so
// a printed total can be lower than the rise in allocationCount().
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
// All forms of delete end in free, matching the malloc behind each new above; the sized ones have
// no use for the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
