#include "format/topic_text_decoder.h"

#include "format/play_file_format.h"

namespace format {

DecodeResult DecodeTopicText(const std::uint8_t* charTable, std::uint16_t length,
                             const std::uint8_t* source, std::uint8_t* destination,
                             std::size_t capacity) {
  // Nibble position n: byte n / 2, low half when n is even. The block holds
  // 2 * length nibbles; a byte is used up once its high half is taken.
  const std::size_t nibbles = std::size_t{length} * 2;
  std::size_t n = 0;
  std::size_t out = 0;
  // The current byte is read once, when its low half is taken, as the decoder
  // in place must: the output may already have overwritten it afterwards.
  std::uint8_t pending = 0;
  auto take = [&]() -> std::uint8_t {
    std::uint8_t nibble;
    if ((n & 1) == 0) {
      pending = source[n / 2];
      nibble = pending & 0x0F;
    } else {
      nibble = pending >> 4;
    }
    ++n;
    return nibble;
  };
  while (n < nibbles) {
    std::uint8_t nibble = take();
    std::uint8_t byte;
    if (nibble < kEscapeNibble) {
      byte = charTable[nibble];
    } else {
      if (nibbles - n < 2) break;
      std::uint8_t low = take();
      std::uint8_t high = take();
      byte = static_cast<std::uint8_t>(low | (high << 4));
    }
    if (out >= capacity) return {out, false};
    destination[out++] = byte;
  }
  return {out, true};
}

}  // namespace format
