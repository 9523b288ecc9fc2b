#include "platform/memory_service.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryService, CountsAndRefusesPastTheLimit) {
  const std::size_t before = platform::MemoryInUse();
  void* a = platform::AcquireMemory(100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(platform::MemoryInUse(), before + 100);
  platform::SetMemoryLimit(before + 150);
  EXPECT_EQ(platform::AcquireMemory(51), nullptr);
  void* b = platform::AcquireMemory(50);
  EXPECT_NE(b, nullptr);
  platform::SetMemoryLimit(SIZE_MAX);
  platform::ReleaseMemory(a, 100);
  platform::ReleaseMemory(b, 50);
  EXPECT_EQ(platform::MemoryInUse(), before);
}

}  // namespace
