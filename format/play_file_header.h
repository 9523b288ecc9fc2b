// The header of a play file and the one place that computes where every
// table entry lies (play_file_format.h has the byte layout). The reader's
// file access reads the file at these offsets, and PlayFileView reaches a
// whole file's bytes through them.
//
// Offsets and sizes are computed in 32 bits from the header's 8- and 16-bit
// fields, so that no sum or product wraps around into another part of the
// file: the largest, 28 + N * (S + 8), stays below 2^25.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "format/play_file_format.h"
#include "platform/status.h"

namespace format {

// The 28 header bytes as read (numbers already little-endian decoded).
struct PlayFileHeader {
  std::array<char, 4> magic;
  std::uint16_t topicCount;  // N
  std::uint16_t bufferSize;  // B: bytes of the decoded-text buffer
  std::uint16_t listCount;   // M: leading topic-list entries the picker offers
  std::uint8_t nameSize;     // S: bytes per name slot, length byte included
  std::uint8_t windowWidth;  // W: viewer window width, frame included
  std::array<std::uint8_t, 15> charTable;
  std::uint8_t flags;  // kFlag... of play_file_format.h
};

// kShortHeader for fewer than 28 bytes, kNotAPlayFile when they do not begin
// with "TPH2" (read_status.h), else Ok. `header` is filled in from the first
// 28 bytes whenever there are that many.
platform::Status ReadPlayFileHeader(std::span<const std::uint8_t> bytes, PlayFileHeader& header);

// True when the header begins with "TPH2".
bool HasPlayFileMagic(const PlayFileHeader& header);

// Where the tables lie. A table whose size is above 65,535 cannot be loaded
// as one block; callers treat that as a failed read.
std::uint32_t NameTableSize(const PlayFileHeader& header);     // N * S
std::uint32_t TopicIndexOffset(const PlayFileHeader& header);  // 28 + N * S
std::uint32_t TopicListOffset(const PlayFileHeader& header);   // 28 + N * (S + 6)
std::uint32_t TopicListSize(const PlayFileHeader& header);     // 2 * N
std::uint32_t TablesEnd(const PlayFileHeader& header);         // 28 + N * (S + 8)

// The entries of topic n (or list entry k), both from 1. For a number
// outside 1..topicCount the offset is where the entry would lie; callers
// check the range first.
std::uint32_t NameSlotOffset(const PlayFileHeader& header, std::uint16_t n);    // 28 + (n-1) * S
std::uint32_t IndexEntryOffset(const PlayFileHeader& header, std::uint16_t n);  // + (n-1) * 6
std::uint32_t ListEntryOffset(const PlayFileHeader& header, std::uint16_t k);   // + (k-1) * 2

// True for a topic number in 1..topicCount.
inline bool InTopicRange(const PlayFileHeader& header, std::uint16_t n) {
  return n >= 1 && n <= header.topicCount;
}

// One entry of the topic index, read from its 6 bytes.
struct TopicIndexEntry {
  std::uint32_t offset = kNoText;  // of the block; kNoText: the topic has no text
  std::uint16_t length = 0;        // of the block
  bool HasText() const { return offset != kNoText; }
};
// False, `entry` untouched, when fewer than 6 bytes are given.
bool ReadTopicIndexEntry(std::span<const std::uint8_t> bytes, TopicIndexEntry& entry);

}  // namespace format
