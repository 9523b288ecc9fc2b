// A read cursor over a span of bytes that never reads past its end: every
// read that would gives nothing, and the cursor stays where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace scrtool {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t position = 0)
      : bytes_(bytes), position_(position) {}

  std::size_t Position() const { return position_; }
  // Bytes left from the position to the end (0 once the position is past it).
  std::size_t Remaining() const {
    return position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  }

  std::optional<std::uint8_t> U8() {
    if (Remaining() < 1) return std::nullopt;
    return bytes_[position_++];
  }
  std::optional<std::uint16_t> U16Le() {
    if (Remaining() < 2) return std::nullopt;
    std::uint16_t v = static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return v;
  }
  std::optional<std::uint32_t> U32Le() {
    if (Remaining() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[position_ + static_cast<std::size_t>(i)];
    position_ += 4;
    return v;
  }
  std::optional<std::span<const std::uint8_t>> Bytes(std::size_t count) {
    if (Remaining() < count) return std::nullopt;
    std::span<const std::uint8_t> part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_;
};

}  // namespace scrtool
