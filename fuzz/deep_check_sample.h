// Which inputs of a fuzz target get its heavy checks (every text laid out
// again, every selection move redrawn and compared, every match found again
// three ways): one input in kDeepCheckEvery, picked by a hash of the
// whole input, so that an input replayed from a file gets the checks it got
// while fuzzing. The fast checks run on every input.
//
// PLAYREADER_FUZZ_DEEP=1 in the environment gives every input the heavy
// checks: for replaying a whole corpus with all of them (fuzz/run-fuzz.sh
// does so after each run), or one input that the sample left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzz {

inline constexpr std::uint64_t kDeepCheckEvery = 8;

// FNV-1a, 64 bits.
inline std::uint64_t InputHash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3u;
  }
  return hash;
}

inline bool EveryInputDeep() {
  static const bool every = [] {
    const char* value = std::getenv("PLAYREADER_FUZZ_DEEP");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return every;
}

inline bool DeepCheckInput(const std::uint8_t* data, std::size_t size) {
  // From the hash's upper half: its low bits depend on the low bits of each
  // byte only.
  return EveryInputDeep() || (InputHash(data, size) >> 32) % kDeepCheckEvery == 0;
}

}  // namespace fuzz
