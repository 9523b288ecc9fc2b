/*
 * Checks the byte count and limit of the memory service through raw calls, the owning block and
 * the service vector. Both figures outlive a test, so each one measures from its own starting
 * count and lifts the limit again before ending.
 */
#include "platform/memory_service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {

TEST(MemoryService, CountsAndRefusesPastTheLimit) {
  const std::size_t before = platform::MemoryInUse();
  void* a = platform::AcquireMemory(100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(platform::MemoryInUse(), before + 100);
  platform::SetMemoryLimit(before + 150);
  // With 100 of 150 bytes held, 51 is refused and 50 just fits: the limit is inclusive, and a
  // refusal adds nothing to the count.
  EXPECT_EQ(platform::AcquireMemory(51), nullptr);
  void* b = platform::AcquireMemory(50);
  EXPECT_NE(b, nullptr);
  platform::SetMemoryLimit(SIZE_MAX);
  platform::ReleaseMemory(a, 100);
  platform::ReleaseMemory(b, 50);
  EXPECT_EQ(platform::MemoryInUse(), before);
}

TEST(MemoryService, ABlockIsGivenBackByItsLastOwner) {
  const std::size_t before = platform::MemoryInUse();
  {
    platform::MemoryBlock a(100);
    ASSERT_TRUE(a.Held());
    EXPECT_EQ(a.As<std::uint8_t>()[99], 0);  // zero-filled
    platform::SetMemoryLimit(before + 150);
    const platform::MemoryBlock refused(51);
    EXPECT_FALSE(refused.Held());
    EXPECT_EQ(refused.Size(), 0u);
    platform::SetMemoryLimit(SIZE_MAX);
    platform::MemoryBlock b(std::move(a));
    EXPECT_FALSE(a.Held());
    EXPECT_EQ(b.Size(), 100u);
    EXPECT_EQ(platform::MemoryInUse(), before + 100);
    // Move assignment gives back the 100 bytes b held, leaving only the new 20 counted.
    b = platform::MemoryBlock(20);
    EXPECT_EQ(platform::MemoryInUse(), before + 20);
  }
  EXPECT_EQ(platform::MemoryInUse(), before);
}

TEST(MemoryService, AServiceVectorIsCountedAndARefusalIsABadAlloc) {
  const std::size_t before = platform::MemoryInUse();
  {
    platform::ServiceVector<std::uint32_t> v(100);
    EXPECT_EQ(platform::MemoryInUse(), before + 400);
    // The 100 four-byte elements take 400 bytes, which leaves room for 39 more.
    platform::SetMemoryLimit(before + 400 + 39);
    EXPECT_THROW(platform::ServiceVector<std::uint8_t>(40), std::bad_alloc);
    EXPECT_NO_THROW(platform::ServiceVector<std::uint8_t>(39));
    platform::SetMemoryLimit(SIZE_MAX);
  }
  EXPECT_EQ(platform::MemoryInUse(), before);
}

}  // namespace
