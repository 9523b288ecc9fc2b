// Memory taken through an operation that reports a shortage instead of ending
// the program. Whoever takes a block releases it, with its size. Tests set a
// limit to reach every "not enough memory" path, and read the count of bytes
// in use to show that a cycle of work holds memory flat.
//
// A container's large buffer is taken here too (ServiceVector): counted and
// limited as any block, a refusal is the std::bad_alloc that a container
// reports its allocations with, and that the program ends on as on any
// shortage of no named use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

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

namespace platform {

// A block taken with AcquireMemory and released when its owner goes: empty
// (Held() false) when the memory service refused it. Moves hand the block on.
class MemoryBlock {
 public:
  MemoryBlock() = default;
  explicit MemoryBlock(std::size_t size) : data_(AcquireMemory(size)) {
    if (data_ != nullptr) size_ = size;
  }
  ~MemoryBlock() { ReleaseMemory(data_, size_); }
  MemoryBlock(MemoryBlock&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  MemoryBlock& operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
      ReleaseMemory(data_, size_);
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;

  bool Held() const { return data_ != nullptr; }
  std::size_t Size() const { return size_; }
  // The block's bytes as an array of a trivially copyable type.
  template <typename T>
  T* As() const {
    return static_cast<T*>(data_);
  }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform

namespace platform {

// The standard allocator's duties over AcquireMemory and ReleaseMemory.
template <typename T>
struct ServiceAllocator {
  using value_type = T;
  ServiceAllocator() = default;
  template <typename U>
  ServiceAllocator(const ServiceAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    void* block = AcquireMemory(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t n) noexcept { ReleaseMemory(block, n * sizeof(T)); }

  template <typename U>
  friend bool operator==(const ServiceAllocator&, const ServiceAllocator<U>&) noexcept {
    return true;
  }
};

// A vector whose buffer the memory service gives.
template <typename T>
using ServiceVector = std::vector<T, ServiceAllocator<T>>;

}  // namespace platform
