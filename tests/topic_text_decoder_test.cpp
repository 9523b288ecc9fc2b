#include "format/topic_text_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Codes 0..14 stand for E T O A N I S H R D L U C M W.
constexpr std::array<std::uint8_t, 15> kTable = {'E', 'T', 'O', 'A', 'N', 'I', 'S', 'H',
                                                 'R', 'D', 'L', 'U', 'C', 'M', 'W'};

struct Decoded {
  Bytes text;
  bool complete;
};

Decoded Decode(const Bytes& block, std::size_t capacity = 64) {
  Bytes out(capacity + 8, 0xAA);  // guard bytes past the capacity
  const auto r = format::DecodeTopicText(kTable.data(), static_cast<std::uint16_t>(block.size()),
                                         block.data(), out.data(), capacity);
  for (std::size_t i = capacity; i < out.size(); ++i)
    EXPECT_EQ(out[i], 0xAA) << "wrote past the capacity";
  out.resize(r.written);
  return {out, r.complete};
}

TEST(TopicTextDecoder, NibbleOrderAndEscapes) {
  struct Case {
    const char* what;
    Bytes block;
    Bytes text;
  };
  const Case cases[] = {
      {"low half first", {0x21}, {'T', 'O'}},
      {"escape spans two bytes, then code 0", {0xFF, 0x0F}, {0xFF, 'E'}},
      {"escape with no nibbles left ends it", {0xF0}, {'E'}},
      {"table codes, escape to A, code 2 in the last high half",
       {0x10, 0x1F, 0x24},
       {'E', 'T', 'A', 'O'}},
      // Nibbles 15, 13, 0 then the filler 0: a literal 13, then the filler's code.
      {"literal control code", {0xDF, 0x00}, {13, 'E'}},
      {"literal end code", {0x0F, 0x00}, {0, 'E'}},
      {"empty block", {}, {}},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.block);
    EXPECT_EQ(d.text, c.text) << c.what;
    EXPECT_TRUE(d.complete) << c.what;
  }
}

TEST(TopicTextDecoder, StopsAtTheCapacity) {
  // Four codes of output.
  const Bytes block = {0x10, 0x32};
  Decoded fits = Decode(block, 4);
  EXPECT_EQ(fits.text, (Bytes{'E', 'T', 'O', 'A'}));
  EXPECT_TRUE(fits.complete);

  Decoded cut = Decode(block, 3);
  EXPECT_EQ(cut.text, (Bytes{'E', 'T', 'O'}));
  EXPECT_FALSE(cut.complete);

  EXPECT_FALSE(Decode(block, 0).complete);
}

TEST(TopicTextDecoder, DecodesInPlaceFromTheBufferEnd) {
  // The block lies in the last three bytes of an 8-byte buffer and is decoded
  // to the front, as a topic is loaded.
  Bytes buffer(8, 0);
  const Bytes block = {0x10, 0x1F, 0x24};
  std::copy(block.begin(), block.end(), buffer.end() - 3);
  const auto r =
      format::DecodeTopicText(kTable.data(), 3, buffer.data() + 5, buffer.data(), buffer.size());
  EXPECT_TRUE(r.complete);
  ASSERT_EQ(r.written, 4u);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{'E', 'T', 'A', 'O'}));

  // Output that catches up with the block (a buffer too small for it) reads
  // bytes it has overwritten, but stays inside the buffer.
  Bytes tight = {0x00, 0x00, 0x00};  // six codes into three bytes
  const auto t =
      format::DecodeTopicText(kTable.data(), 3, tight.data(), tight.data(), tight.size());
  EXPECT_FALSE(t.complete);
  EXPECT_EQ(t.written, 3u);
}

}  // namespace
