// Counts heap allocations made by the process, so benchmarks and tests can show that a
// steady-state step allocates nothing. While tracing is on, it also keeps the call stack of
// each allocation, to find where one comes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace bench {

std::uint64_t allocationCount();

// Records the call stack of every allocation from now on (the distinct stacks, counted,
// up to a fixed number; the recording itself allocates nothing).
void traceAllocations(bool on);
bool tracingAllocations();
// Writes the recorded stacks to `out`, most frequent first: the count, then one line per
// frame with the module, the offset inside it (for `addr2line -f -C -e module offset`) and
// the symbol where the module exports one. Clears the record.
void printAllocationTraces(std::FILE* out, int maxStacks = 20, int maxFrames = 14);

} // namespace bench
