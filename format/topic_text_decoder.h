// Decoding a topic block: packed nibbles, low half of each byte first. A
// nibble 0..14 stands for that entry of the character table; 15 is an escape
// whose next two nibbles are one literal byte, low four bits first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace format {

struct DecodeResult {
  std::size_t written;  // bytes stored at the destination
  bool complete;        // false when the output would have passed the capacity
};

// Decodes `length` bytes of `source` into `destination`. Both may lie in one
// buffer, the destination before the source: each source byte is read once,
// so the output may overwrite the bytes already read, and the text comes out
// right when it never reaches one not yet read (a buffer of twice the block
// length with the block at its end ensures that). Never reads past the block
// and never writes more than `capacity` bytes: when the next byte would not
// fit, decoding stops there and the result is not complete. An escape whose
// two nibbles would lie beyond the block produces nothing and ends the
// decoding.
DecodeResult DecodeTopicText(const std::uint8_t* charTable, std::uint16_t length,
                             const std::uint8_t* source, std::uint8_t* destination,
                             std::size_t capacity);

}  // namespace format
