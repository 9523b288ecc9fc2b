/*
 * Reads a play piece by piece from a BlockSource: the header, single index entries and decoded
 * topic texts. LoadTopic and LoadWholeText both find the entry through ReadEntry and decode
 * through LoadBlock, differing in whether the caller's buffer or one sized to the block is used.
 * Failures come back as a status whose reason names the topic. LayOutShown passes decoded text on
 * to the page layout.
 */
#include "format/play_reader.h"

#include <array>
#include <string>

#include "format/play_file_format.h"
#include "format/read_status.h"
#include "format/topic_text_decoder.h"

namespace format {

platform::Status ReadHeader(const BlockSource& source, PlayFileHeader& header) {
  std::array<std::uint8_t, kHeaderSize> bytes{};
  if (platform::Status status = source.Read(0, bytes); !status.Ok()) {
    // Only a file that ends early becomes kShortHeader, the code ReadPlayFileHeader gives for too
    // few bytes. Other read failures keep their own code.
    if (status.code != kFileEndsEarly) return status;
    return {kShortHeader, "too short for a play file"};
  }
  return ReadPlayFileHeader(bytes, header);
}

LayoutEnd LayOutShown(std::span<const std::uint8_t> text, std::uint8_t windowWidth,
                      std::uint8_t windowRows, const LayoutColours& colours, TopicLayout& layout) {
  return LayOutTopic(text, {windowWidth, windowRows}, colours, layout);
}

TopicLayout LayOutShown(std::span<const std::uint8_t> text, std::uint8_t windowWidth,
                        LayoutEnd* end) {
  TopicLayout layout{};
  const LayoutEnd laidOut = LayOutShown(text, windowWidth, kReaderWindowRows, {}, layout);
  if (end != nullptr) *end = laidOut;
  return layout;
}

namespace {

std::string NameOfTopic(std::uint16_t topic) { return "topic " + std::to_string(topic); }

}  // namespace

platform::Status PlayReader::ReadIndexEntry(std::uint16_t topic, TopicIndexEntry& entry) const {
  // The range is checked before the offset is computed, because a number outside it would point at
  // bytes that are not an index entry.
  if (!InTopicRange(header_, topic)) return {kNoTopicText, "the play has no " + NameOfTopic(topic)};
  std::array<std::uint8_t, kIndexEntrySize> bytes;
  if (platform::Status status = source_.Read(IndexEntryOffset(header_, topic), bytes); !status.Ok())
    return {status.code,
            "the index entry of " + NameOfTopic(topic) + " cannot be read: " + status.reason};
  // The array holds exactly one entry, so this cannot fail.
  ReadTopicIndexEntry(bytes, entry);
  return {};
}

std::optional<TopicIndexEntry> PlayReader::IndexEntry(std::uint16_t topic) const {
  TopicIndexEntry entry;
  if (!ReadIndexEntry(topic, entry).Ok()) return std::nullopt;
  return entry;
}

// A topic outside the play and one without text give the same code, kNoTopicText, and only the
// reason tells them apart.
platform::Status PlayReader::ReadEntry(std::uint16_t topic, TopicIndexEntry& entry) const {
  if (platform::Status status = ReadIndexEntry(topic, entry); !status.Ok()) return status;
  if (!entry.HasText()) return {kNoTopicText, NameOfTopic(topic) + " has no text"};
  return {};
}

// One buffer serves for both the packed block and its text: the block goes to the end and the
// decoder writes from the front. In a buffer of 100 bytes a block of 30 lies at 70 to 99. After
// kTextPastBuffer, decodedLength still tells how many bytes were written before the cut.
platform::Status PlayReader::LoadBlock(std::uint16_t topic, const TopicIndexEntry& entry,
                                       std::span<std::uint8_t> buffer,
                                       std::size_t* decodedLength) const {
  // Set first, so that each early return reports a length of 0.
  if (decodedLength != nullptr) *decodedLength = 0;
  const std::string which = NameOfTopic(topic);
  const std::uint16_t length = entry.length;
  if (length == 0) return {kEmptyBlock, "the block of " + which + " is empty"};
  // The block is read into the buffer's last `length` bytes.
  if (length > buffer.size())
    return {kBlockAboveBuffer, "the block of " + which + " is longer than the buffer of " +
                                   std::to_string(buffer.size()) + " bytes"};
  const std::span<std::uint8_t> block = buffer.last(length);
  if (platform::Status status = source_.Read(entry.offset, block); !status.Ok())
    return {status.code, "the text of " + which + " cannot be read: " + status.reason};
  // A text whose decoded bytes would pass the buffer's end is cut there by
  // the decoder and does not count as loaded.
  const DecodeResult decoded =
      DecodeTopicText(header_.charTable.data(), length, block.data(), buffer.data(), buffer.size());
  if (decodedLength != nullptr) *decodedLength = decoded.written;
  if (!decoded.complete)
    return {kTextPastBuffer, "the text of " + which + " decodes past the buffer of " +
                                 std::to_string(buffer.size()) + " bytes"};
  return {};
}

platform::Status PlayReader::LoadTopic(std::uint16_t topic, std::span<std::uint8_t> buffer,
                                       std::size_t* decodedLength) const {
  // LoadBlock clears the length too, but it is not reached when ReadEntry fails.
  if (decodedLength != nullptr) *decodedLength = 0;
  TopicIndexEntry entry;
  if (platform::Status status = ReadEntry(topic, entry); !status.Ok()) return status;
  return LoadBlock(topic, entry, buffer, decodedLength);
}

// For a block of 30 bytes the buffer has 60 and the block lies at 30 to 59. After k block bytes at
// most 2k bytes are written, and 2k does not pass 30 + k while k is at most 30, so the writing
// never overtakes the reading.
platform::Status PlayReader::LoadWholeText(std::uint16_t topic,
                                           std::vector<std::uint8_t>& text) const {
  text.clear();
  TopicIndexEntry entry;
  if (platform::Status status = ReadEntry(topic, entry); !status.Ok()) return status;
  // A block byte is two nibbles, and a nibble gives a byte at the most; the
  // block at the end of twice its length is never overwritten before it is
  // read (topic_text_decoder.h).
  text.assign(2u * entry.length, 0);
  std::size_t length = 0;
  platform::Status status = LoadBlock(topic, entry, text, &length);
  // After a failure the buffer may hold packed bytes or part of a text, so it is emptied. After
  // success it shrinks to what was decoded.
  text.resize(status.Ok() ? length : 0);
  return status;
}

}  // namespace format
