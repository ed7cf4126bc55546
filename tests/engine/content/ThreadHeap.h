// Every block this test program allocates with new carries the thread that made it, so a
// test can see one thread allocate, or free what another made: the content's workers must
// leave the checking thread's heap as it would be without them.
#pragma once

#include <cstddef>

namespace threadheap {

// Counts, on the calling thread, from now until stop(): the blocks it allocates and the
// blocks it frees that another thread made.
void watch();
void stop();
std::size_t allocations();
std::size_t foreignFrees();

} // namespace threadheap
