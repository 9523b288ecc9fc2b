// Memory taken through an operation that reports a shortage instead of ending
// the program. Whoever takes a block releases it, with its size. Tests set a
// limit to reach every "not enough memory" path, and read the count of bytes
// in use to show that a cycle of work holds memory flat.
#pragma once

#include <cstddef>

namespace platform {

// Returns a zero-filled block of `size` bytes, or nullptr when the limit would
// be passed or the system has none. A size of 0 gives a valid unique pointer.
void* AcquireMemory(std::size_t size);
// Releases a block taken with AcquireMemory; `size` must be the size asked for.
// A null block is ignored.
void ReleaseMemory(void* block, std::size_t size);

std::size_t MemoryInUse();
// Limit on MemoryInUse(); SIZE_MAX (the default) means no limit.
void SetMemoryLimit(std::size_t limit);
std::size_t MemoryLimit();

}  // namespace platform
