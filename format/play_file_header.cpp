/*
 * Decodes the fixed header and derives from its counts where each table lies. The tables follow
 * one another without gaps, so each offset function builds on the one before it, and a change to
 * one table's size moves all that come after. The functions only calculate and check nothing
 * against the file's length.
 */
#include "format/play_file_header.h"

#include <cstring>

#include "format/byte_cursor.h"
#include "format/play_file_format.h"
#include "format/read_status.h"

namespace format {
namespace {

// The reads follow the byte layout, so their order matters. They take 4 + 2 + 2 + 2 + 1 + 1 + 15 +
// 1 = 28 bytes, just what the span's fixed size provides.
PlayFileHeader ParseHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
  ByteCursor in(bytes);
  PlayFileHeader header{};
  for (char& c : header.magic) c = static_cast<char>(*in.U8());
  header.topicCount = *in.U16Le();
  header.bufferSize = *in.U16Le();
  header.listCount = *in.U16Le();
  header.nameSize = *in.U8();
  header.windowWidth = *in.U8();
  for (std::uint8_t& c : header.charTable) c = *in.U8();
  header.flags = *in.U8();
  return header;
}

}  // namespace

bool HasPlayFileMagic(const PlayFileHeader& header) {
  return std::memcmp(header.magic.data(), kMagic, sizeof kMagic) == 0;
}

platform::Status ReadPlayFileHeader(std::span<const std::uint8_t> bytes, PlayFileHeader& header) {
  // first<kHeaderSize>() below requires at least that many bytes.
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize))
    return {kShortHeader, "too short for a play file"};
  header = ParseHeader(bytes.first<kHeaderSize>());
  if (!HasPlayFileMagic(header)) return {kNotAPlayFile, "not a play file"};
  return {};
}

std::uint32_t NameTableSize(const PlayFileHeader& header) {
  return std::uint32_t{header.topicCount} * header.nameSize;
}

std::uint32_t TopicIndexOffset(const PlayFileHeader& header) {
  return kNameTableOffset + NameTableSize(header);
}

std::uint32_t TopicListOffset(const PlayFileHeader& header) {
  return TopicIndexOffset(header) + std::uint32_t{header.topicCount} * kIndexEntrySize;
}

std::uint32_t TopicListSize(const PlayFileHeader& header) {
  return std::uint32_t{header.topicCount} * kListEntrySize;
}

// With 3 topics and name slots of 10 bytes, the index begins at 58, the list at 76, and the tables
// end at 82.
std::uint32_t TablesEnd(const PlayFileHeader& header) {
  return TopicListOffset(header) + TopicListSize(header);
}

// Numbers start at 1, so with 10-byte slots topic 1 is at 28 and topic 3 at 48.
std::uint32_t NameSlotOffset(const PlayFileHeader& header, std::uint16_t n) {
  return kNameTableOffset + (std::uint32_t{n} - 1u) * header.nameSize;
}

std::uint32_t IndexEntryOffset(const PlayFileHeader& header, std::uint16_t n) {
  return TopicIndexOffset(header) + (std::uint32_t{n} - 1u) * kIndexEntrySize;
}

std::uint32_t ListEntryOffset(const PlayFileHeader& header, std::uint16_t k) {
  return TopicListOffset(header) + (std::uint32_t{k} - 1u) * kListEntrySize;
}

bool ReadTopicIndexEntry(std::span<const std::uint8_t> bytes, TopicIndexEntry& entry) {
  ByteCursor in(bytes);
  const auto offset = in.U32Le();
  const auto length = in.U16Le();
  // Both numbers must be there before `entry` is assigned, so a short input changes no part of it.
  if (!offset || !length) return false;
  entry = {*offset, *length};
  return true;
}

}  // namespace format
