// A bounds-checked view of a whole play file held in memory: every table
// and block is reached through ByteCursor at the offsets play_file_header.h
// computes, so a damaged file gives "cannot be read" answers, never a read
// outside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/play_file_format.h"
#include "format/play_file_header.h"
#include "format/play_reader.h"
#include "platform/status.h"

namespace format {

class PlayFileView {
 public:
  // `file` must outlive the view.
  explicit PlayFileView(std::span<const std::uint8_t> file);

  // What reading the header gives: Ok, kShortHeader or kNotAPlayFile
  // (read_status.h).
  const platform::Status& Status() const { return status_; }
  // Meaningful only when Status() is Ok.
  const PlayFileHeader& Header() const { return header_; }
  // The reader of the play over the file's bytes; meaningful only when
  // Status() is Ok. The file must outlive it.
  PlayReader Reader() const { return PlayReader(BlockSource(file_), header_); }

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
  platform::Status status_;
  PlayFileHeader header_{};
};

// Decodes a whole block with no buffer limit: the output has room for the
// most a block can give (one code per nibble).
std::vector<std::uint8_t> DecodeBlock(std::span<const std::uint8_t> block,
                                      const std::array<std::uint8_t, kCharTableSize>& charTable);

}  // namespace format
