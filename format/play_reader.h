// The one reader of a play: the rules by which the reader loads a topic and
// lays it out, over a source of blocks (block_source.h). The reader's open
// play, the searches of a play (hit_search.h), scrtool's text, search,
// check and dump, and the import's page count all read through it, so that
// what they say of a topic is what the viewer shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/block_source.h"
#include "format/play_facts.h"
#include "format/play_file_header.h"
#include "format/topic_layout.h"
#include "platform/screen_buffer.h"
#include "platform/status.h"

namespace format {

// The rows of the window the reader reads every play in, its frame
// included: the whole screen.
inline constexpr std::uint8_t kReaderWindowRows = platform::ScreenRows;

// Reads the header from the source's first 28 bytes into `header`: Ok, the
// file layer's status of a failed read, kShortHeader for fewer bytes,
// kNotAPlayFile when they do not begin with "TPH2" (read_status.h).
platform::Status ReadHeader(const BlockSource& source, PlayFileHeader& header);

// Lays out a text for a viewer window `windowRows` high and the play's
// `windowWidth` wide, in the colours given (none: colour 0 throughout).
LayoutEnd LayOutShown(std::span<const std::uint8_t> text, std::uint8_t windowWidth,
                      std::uint8_t windowRows, const LayoutColours& colours, TopicLayout& layout);
// LayOutShown in the reader's window, colours aside: the pages and places
// the reader shows.
TopicLayout LayOutShown(std::span<const std::uint8_t> text, std::uint8_t windowWidth,
                        LayoutEnd* end = nullptr);

class PlayReader {
 public:
  // A play whose header was read from the source (ReadHeader gave Ok).
  PlayReader(BlockSource source, const PlayFileHeader& header) : source_(source), header_(header) {}

  const PlayFileHeader& Header() const { return header_; }

  // The play's facts, as ReadPlayFacts reads them (play_facts.h).
  FactsReading Facts() const { return ReadPlayFacts(source_, header_); }

  // Topic n's index entry; nothing for a number outside 1..topicCount or an
  // entry that cannot be read whole.
  std::optional<TopicIndexEntry> IndexEntry(std::uint16_t topic) const;

  // Loads the topic into `buffer` as the reader does: the block read into the
  // buffer's last bytes and decoded in place from its start. The failures
  // (read_status.h): kNoTopicText for a number outside 1..topicCount or a
  // topic without text, kFileEndsEarly for an index entry or block past the
  // file's end, kEmptyBlock, kBlockAboveBuffer (the buffer unchanged up to
  // here), the file layer's status of a failed read, kTextPastBuffer for a
  // text that would decode past the buffer's end. Each reason names the
  // topic. `decodedLength`, when given, gets the bytes the decoding wrote
  // from the buffer's start: set when it ran (Ok, kTextPastBuffer), else 0.
  platform::Status LoadTopic(std::uint16_t topic, std::span<std::uint8_t> buffer,
                             std::size_t* decodedLength = nullptr) const;

  // Loads the topic by the same rule into a buffer with room for any text
  // its block can give (two bytes a block byte), the text the block itself
  // holds: `text` then holds the decoded bytes only (empty on a failure).
  // The failures are LoadTopic's, but for kBlockAboveBuffer and
  // kTextPastBuffer, which this buffer never gives.
  platform::Status LoadWholeText(std::uint16_t topic, std::vector<std::uint8_t>& text) const;

 private:
  // Topic n's index entry as the file holds it, or why it cannot be read.
  platform::Status ReadIndexEntry(std::uint16_t topic, TopicIndexEntry& entry) const;
  // Topic n's index entry, with LoadTopic's failures of reading it.
  platform::Status ReadEntry(std::uint16_t topic, TopicIndexEntry& entry) const;
  // LoadTopic's steps after the entry.
  platform::Status LoadBlock(std::uint16_t topic, const TopicIndexEntry& entry,
                             std::span<std::uint8_t> buffer, std::size_t* decodedLength) const;

  BlockSource source_;
  PlayFileHeader header_;
};

}  // namespace format
