// A bounds-checked view of a play file held in memory, for the tool's dump
// and check: every table and block is reached through ByteCursor, so a
// damaged file gives "cannot be read" answers, never a read outside it.
// Offsets are computed as the reader computes them, without wrapping around.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "playfile/play_file.h"
#include "playfile/play_file_format.h"

namespace scrtool {

struct TopicIndexEntry {
  std::uint32_t offset = playfile::kNoText;
  std::uint16_t length = 0;
  bool HasText() const { return offset != playfile::kNoText; }
};

class PlayFileImage {
 public:
  // `file` must outlive the image.
  explicit PlayFileImage(std::span<const std::uint8_t> file);

  // What OpenPlayFile gives for this header: playfile::kPlayFileOpened,
  // kPlayFileShortHeader or kNotAPlayFile.
  std::uint16_t Status() const { return status_; }
  // Meaningful only when Status() is kPlayFileOpened.
  const playfile::PlayFileHeader& Header() const { return header_; }
  std::size_t FileSize() const { return file_.size(); }

  std::uint64_t IndexOffset() const;  // 28 + N*S
  std::uint64_t ListOffset() const;   // 28 + N*(S+6)
  std::uint64_t TablesEnd() const;    // 28 + N*(S+8)

  // Topic n's name slot (nameSize bytes); nothing when n is outside
  // 1..topicCount, nameSize is 0 or the slot is not wholly in the file.
  std::optional<std::span<const std::uint8_t>> NameSlot(std::uint16_t n) const;
  // Topic n's index entry; nothing when n is outside 1..topicCount or the
  // entry is not wholly in the file.
  std::optional<TopicIndexEntry> IndexEntry(std::uint16_t n) const;
  // Entry k (from 1) of the topic list; nothing outside 1..topicCount or the file.
  std::optional<std::uint16_t> ListEntry(std::uint16_t k) const;
  // The block an index entry points to; nothing when the entry has no text or
  // the block is not wholly in the file.
  std::optional<std::span<const std::uint8_t>> Block(const TopicIndexEntry& entry) const;

 private:
  std::span<const std::uint8_t> file_;
  std::uint16_t status_ = playfile::kPlayFileShortHeader;
  playfile::PlayFileHeader header_{};
};

// Decodes a whole block with no buffer limit: the output has room for the
// most a block can give (one code per nibble).
std::vector<std::uint8_t> DecodeBlock(
    std::span<const std::uint8_t> block,
    const std::array<std::uint8_t, playfile::kCharTableSize>& charTable);

}  // namespace scrtool
