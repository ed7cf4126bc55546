// Counts heap allocations made by the process, so benchmarks can show that a steady-state
// step allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {
std::uint64_t allocationCount();
} // namespace bench
