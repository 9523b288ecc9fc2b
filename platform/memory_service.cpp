/*
 * Wraps calloc and free with a running count of bytes and a limit on it.
 */
#include "platform/memory_service.h"

#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {
std::size_t inUse = 0;
std::size_t limit = SIZE_MAX;
}  // namespace

void* AcquireMemory(std::size_t size) {
  // Subtracting avoids overflow in the sum: with limit 100 and 90 in use, 20 is refused because 90
  // > 80.
  if (size > limit || inUse > limit - size) return nullptr;
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (block == nullptr) return nullptr;
  inUse += size;
  return block;
}

void ReleaseMemory(void* block, std::size_t size) {
  if (block == nullptr) return;
  std::free(block);
  inUse -= size <= inUse ? size : inUse;
}

std::size_t MemoryInUse() { return inUse; }
void SetMemoryLimit(std::size_t newLimit) { limit = newLimit; }
std::size_t MemoryLimit() { return limit; }

}  // namespace platform
