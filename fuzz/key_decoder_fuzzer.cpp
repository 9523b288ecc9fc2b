// Fuzz target: any bytes from a terminal, in reads of any size and with any
// pauses between them, through the key decoder. Besides the sanitizers it
// checks what the decoder promises: no more keys than bytes plus the ones a
// timeout resolves, key words of the two valid forms only, and nothing held
// once the Esc timeout has passed after the last read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::KeyDecoder decoder;
  std::vector<platform::KeyWord> keys;
  std::int64_t now = 0;
  std::size_t fed = 0;
  std::size_t i = 0;
  // Each read: one byte for its length (1 to 16) and one for the pause
  // before it (0 to 255 ms, so both sides of the Esc timeout are reached).
  while (i + 2 <= size) {
    const std::size_t length = (data[i] & 0x0F) + 1;
    now += data[i + 1];
    i += 2;
    decoder.Timeout(now, keys);
    const std::size_t n = length < size - i ? length : size - i;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now, keys);
    fed += n;
    i += n;
    const int wait = decoder.WaitMs(now);
    Check(wait >= -1 && wait <= platform::kEscTimeoutMs, "wait within the Esc timeout");
    Check((wait == -1) == !decoder.Pending(), "wait -1 exactly when nothing is held");
  }
  decoder.Timeout(now + platform::kEscTimeoutMs, keys);
  Check(!decoder.Pending(), "nothing held after the timeout");
  Check(keys.size() <= fed, "no more keys than bytes");
  for (platform::KeyWord k : keys) {
    const bool character = (k >> 8) == 0 && (k & 0xFF) != 0;
    const bool extended = (k & 0xFF) == 0;
    Check(character || extended, "a character or an extended key");
  }
  return 0;
}
