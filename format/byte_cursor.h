// A bounds-checked reader over a span of bytes: every read either lies wholly
// inside the span or yields nothing and leaves the position where it was.
// Play files come from outside, so the reader and the layout read through this
// rather than indexing raw pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace format {

class ByteCursor {
 public:
  ByteCursor() = default;
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  ByteCursor(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  std::size_t Size() const { return bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - pos_; }

  // Moves to `position`; false (position unchanged) past the end. The end itself is allowed.
  bool Seek(std::size_t position) {
    if (position > bytes_.size()) return false;
    pos_ = position;
    return true;
  }

  std::optional<std::uint8_t> U8() {
    if (Remaining() < 1) return std::nullopt;
    return bytes_[pos_++];
  }

  std::optional<std::uint16_t> U16Le() {
    if (Remaining() < 2) return std::nullopt;
    const auto value = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
  }

  std::optional<std::uint32_t> U32Le() {
    if (Remaining() < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return value;
  }

  std::optional<std::span<const std::uint8_t>> Bytes(std::size_t count) {
    if (Remaining() < count) return std::nullopt;
    auto part = bytes_.subspan(pos_, count);
    pos_ += count;
    return part;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace format
