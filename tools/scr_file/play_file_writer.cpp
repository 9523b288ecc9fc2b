#include "tools/scr_file/play_file_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "format/play_file_header.h"

namespace scrtool {
namespace {

using format::kCharTableSize;
using format::kEscapeNibble;
using format::kIndexEntrySize;
using format::kNoText;

constexpr std::uint32_t kMax16 = 0xFFFF;

}  // namespace

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k)
    out[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

namespace {

// Adds the count of each byte of `text` to `counts`. Four tables in turn,
// summed at the end, so that a run of one byte does not wait on its own
// count at every step.
void CountBytes(std::span<const std::uint8_t> text, std::array<std::size_t, 256>& counts) {
  std::array<std::array<std::uint32_t, 256>, 4> part{};
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4)
    for (std::size_t k = 0; k < 4; ++k) ++part[k][text[i + k]];
  for (; i < text.size(); ++i) ++part[0][text[i]];
  for (std::size_t b = 0; b < 256; ++b)
    counts[b] += std::size_t{part[0][b]} + part[1][b] + part[2][b] + part[3][b];
}

}  // namespace

CharTable ChooseCharTable(const PlayDefinition& play) {
  std::array<std::size_t, 256> counts{};
  for (const TopicDefinition& topic : play.topics)
    if (topic.hasText) CountBytes(topic.text, counts);
  std::array<int, 256> order;
  for (int b = 0; b < 256; ++b) order[static_cast<std::size_t>(b)] = b;
  // Most frequent first, then unused bytes, each group by byte value.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return counts[static_cast<std::size_t>(a)] > counts[static_cast<std::size_t>(b)];
  });
  CharTable table;
  for (int k = 0; k < kCharTableSize; ++k)
    table[static_cast<std::size_t>(k)] =
        static_cast<std::uint8_t>(order[static_cast<std::size_t>(k)]);
  return table;
}

namespace {

// Where each byte stands in the table; kEscapeNibble for a byte not in it.
std::array<std::uint8_t, 256> NibbleOf(const CharTable& table) {
  std::array<std::uint8_t, 256> nibble;
  nibble.fill(kEscapeNibble);
  // The first of equal entries is the one a search finds.
  for (std::size_t k = table.size(); k-- > 0;) nibble[table[k]] = static_cast<std::uint8_t>(k);
  return nibble;
}

std::size_t CountNibbles(std::span<const std::uint8_t> text,
                         const std::array<std::uint8_t, 256>& nibble) {
  // A byte the table lacks takes three nibbles, an escape and its two halves.
  std::array<std::size_t, 256> counts{};
  CountBytes(text, counts);
  std::size_t escaped = 0;
  for (std::size_t b = 0; b < 256; ++b)
    if (nibble[b] == kEscapeNibble) escaped += counts[b];
  return text.size() + 2 * escaped;
}

// Packs `text` into `block`, which has room for its nibbles, rounded up.
void Pack(std::span<const std::uint8_t> text, const CharTable& table,
          const std::array<std::uint8_t, 256>& nibble, std::uint8_t* block) {
  std::uint8_t* out = block;
  bool half = false;  // a low nibble waits in *out for its high one
  auto put = [&](std::uint8_t n) {
    if (!half)
      *out = n;
    else
      *out++ |= static_cast<std::uint8_t>(n << 4);
    half = !half;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t n = nibble[text[i]];
    // Two bytes of the table after a whole byte: one byte of the block.
    if (!half && n != kEscapeNibble && i + 1 < text.size() &&
        nibble[text[i + 1]] != kEscapeNibble) {
      *out++ = static_cast<std::uint8_t>(n | (nibble[text[++i]] << 4));
      continue;
    }
    put(n);
    if (n == kEscapeNibble) {
      put(text[i] & 0x0F);
      put(text[i] >> 4);
    }
  }
  // The table's entries are distinct, so one of the first two is not the end code.
  if (half) put(table[0] != format::kEndOfText ? 0 : 1);
}

}  // namespace

PlayEncoding EncodePlay(const PlayDefinition& play) {
  PlayEncoding encoding;
  encoding.table = ChooseCharTable(play);
  const std::array<std::uint8_t, 256> nibble = NibbleOf(encoding.table);
  encoding.sizes.reserve(play.topics.size());
  for (const TopicDefinition& topic : play.topics) {
    if (!topic.hasText) {
      encoding.sizes.push_back({0, 0});
      continue;
    }
    const std::size_t nibbles = CountNibbles(topic.text, nibble);
    encoding.sizes.push_back({(nibbles + 1) / 2, topic.text.size() + nibbles % 2});
  }
  return encoding;
}

EncodedText EncodeTopicText(std::span<const std::uint8_t> text, const CharTable& table) {
  const std::array<std::uint8_t, 256> nibble = NibbleOf(table);
  const std::size_t nibbles = CountNibbles(text, nibble);
  EncodedText encoded;
  encoded.decodedLength = text.size() + nibbles % 2;  // a filler code rounds the block up
  encoded.block.resize((nibbles + 1) / 2);
  Pack(text, table, nibble, encoded.block.data());
  return encoded;
}

namespace {

// Gives each message the source's name.
class WriterErrors {
 public:
  WriterErrors(std::string_view sourceName, std::vector<Diagnostic>& errors)
      : sourceName_(sourceName), errors_(errors), before_(errors.size()) {}

  void Add(int line, std::string message) {
    errors_.push_back({.file = sourceName_, .line = line, .reason = std::move(message)});
  }
  bool Any() const { return errors_.size() != before_; }

 private:
  std::string sourceName_;
  std::vector<Diagnostic>& errors_;
  std::size_t before_;  // the errors the caller had already
};

// The limits of the play as a whole: the number of topics, the name table's
// size and the topic list's length.
void CheckPlayLimits(const PlayDefinition& play, WriterErrors& errors) {
  const std::uint32_t n = static_cast<std::uint32_t>(play.topics.size());
  const std::uint32_t s = play.nameSize;
  // A file with more topics cannot be addressed with 16-bit topic index
  // offsets, (n - 1) * 6, and so is not portable (this reader computes them
  // in 32 bits). The limit also keeps the topic list within one block. The
  // name table is read as one block of at most 65,535 bytes.
  if (n > kMax16 || 2 * n > kMax16 || (n > 0 && (n - 1) * kIndexEntrySize > kMax16)) {
    errors.Add(play.topicCountLine,
               "the play has " + std::to_string(n) + " topics, more than " +
                   std::to_string(kMax16 / kIndexEntrySize + 1) +
                   ": other readers of this format compute topic index offsets in 16 bits, "
                   "so a larger file is not portable");
  } else if (n * s > kMax16) {
    errors.Add(play.nameSizeLine, std::to_string(n) + " topics with name slots of " +
                                      std::to_string(s) + " bytes make a name table of " +
                                      std::to_string(n * s) +
                                      " bytes, more than the 65535 the reader loads as one block");
  }
  if (play.topicList.size() != n) {
    errors.Add(play.topicCountLine, "the topic list must have one entry for each topic");
  }
  if (play.facts.title.size() > kMax16) {
    errors.Add(play.titleLine, "the title has " + std::to_string(play.facts.title.size()) +
                                   " characters, more than the 65535 a fact holds");
  }
}

// The record of the play's facts (format/play_facts.h); empty for a play
// without any, whose file then has no record and no flag.
std::vector<std::uint8_t> FactsRecord(const format::PlayFacts& facts) {
  if (facts.title.empty()) return {};
  std::vector<std::uint8_t> record(format::kFactsHeadSize + format::kFactHeadSize +
                                   facts.title.size());
  std::memcpy(record.data(), format::kFactsMagic, sizeof format::kFactsMagic);
  PutU32(record, sizeof format::kFactsMagic,
         static_cast<std::uint32_t>(record.size() - format::kFactsHeadSize));
  record[format::kFactsHeadSize] = format::kFactTitle;
  PutU16(record, format::kFactsHeadSize + 1, static_cast<std::uint16_t>(facts.title.size()));
  std::copy(facts.title.begin(), facts.title.end(),
            record.begin() + format::kFactsHeadSize + format::kFactHeadSize);
  return record;
}

// The buffer size that holds every topic's block and its decoded output,
// each name checked against its slot and each block against the buffer's
// 65,535 bytes.
std::uint32_t CheckTopics(const PlayDefinition& play, const PlayEncoding& encoding,
                          WriterErrors& errors) {
  std::uint32_t bufferSize = 1;
  for (std::size_t k = 0; k < play.topics.size(); ++k) {
    const TopicDefinition& topic = play.topics[k];
    if (topic.name.size() + 1 > play.nameSize) {
      errors.Add(topic.line,
                 "the name of topic " + std::to_string(k + 1) + " does not fit its slot");
    }
    if (!topic.hasText) continue;
    const EncodedSize size = encoding.sizes[k];
    const std::size_t need = std::max(size.block * 2, size.decodedLength);
    if (need > kMax16) {
      errors.Add(topic.line, "the text of topic " + std::to_string(k + 1) + " packs into " +
                                 std::to_string(size.block) + " bytes and needs a buffer of " +
                                 std::to_string(need) + " bytes, more than 65535");
      continue;
    }
    bufferSize = std::max(bufferSize, static_cast<std::uint32_t>(need));
  }
  return bufferSize;
}

// The header: the magic, the counts and sizes, the character table.
void WriteHeader(const PlayDefinition& play, const CharTable& table, std::uint32_t bufferSize,
                 std::vector<std::uint8_t>& file) {
  std::memcpy(file.data() + format::kMagicOffset, format::kMagic, sizeof format::kMagic);
  PutU16(file, format::kTopicCountOffset, static_cast<std::uint16_t>(play.topics.size()));
  PutU16(file, format::kBufferSizeOffset, static_cast<std::uint16_t>(bufferSize));
  PutU16(file, format::kListCountOffset, play.listCount);
  file[format::kNameSizeOffset] = play.nameSize;
  file[format::kWindowWidthOffset] = play.windowWidth;
  std::copy(table.begin(), table.end(), file.begin() + format::kCharTableOffset);
}

// Each topic's name slot, index entry and topic list entry, and its block
// (of its size in `sizes`) packed after the tables, the blocks in topic
// order from `blockOffset` on.
void WriteTopics(const PlayDefinition& play, const format::PlayFileHeader& header,
                 const CharTable& table, const std::vector<EncodedSize>& sizes,
                 std::size_t blockOffset, std::vector<std::uint8_t>& file) {
  const std::array<std::uint8_t, 256> nibble = NibbleOf(table);
  for (std::size_t k = 0; k < play.topics.size(); ++k) {
    const TopicDefinition& topic = play.topics[k];
    const auto topic1 = static_cast<std::uint16_t>(k + 1);
    const std::size_t slot = format::NameSlotOffset(header, topic1);
    file[slot] = static_cast<std::uint8_t>(topic.name.size());
    std::copy(topic.name.begin(), topic.name.end(),
              file.begin() + static_cast<std::ptrdiff_t>(slot + 1));

    const std::size_t entry = format::IndexEntryOffset(header, topic1);
    if (topic.hasText) {
      PutU32(file, entry, static_cast<std::uint32_t>(blockOffset));
      PutU16(file, entry + 4, static_cast<std::uint16_t>(sizes[k].block));
      Pack(topic.text, table, nibble, file.data() + blockOffset);
      blockOffset += sizes[k].block;
    } else {
      PutU32(file, entry, kNoText);
      PutU16(file, entry + 4, 0);
    }
    PutU16(file, format::ListEntryOffset(header, topic1), play.topicList[k]);
  }
}

}  // namespace

bool WritePlayFile(const PlayDefinition& play, std::string_view sourceName,
                   std::vector<std::uint8_t>& out, std::vector<Diagnostic>& errors) {
  return WritePlayFile(play, EncodePlay(play), sourceName, out, errors);
}

bool WritePlayFile(const PlayDefinition& play, const PlayEncoding& encoding,
                   std::string_view sourceName, std::vector<std::uint8_t>& out,
                   std::vector<Diagnostic>& errors) {
  out.clear();
  WriterErrors writerErrors(sourceName, errors);
  CheckPlayLimits(play, writerErrors);
  const std::uint32_t bufferSize = CheckTopics(play, encoding, writerErrors);
  if (writerErrors.Any()) return false;

  format::PlayFileHeader header{};
  header.topicCount = static_cast<std::uint16_t>(play.topics.size());
  header.nameSize = play.nameSize;
  const std::size_t tablesEnd = format::TablesEnd(header);
  const std::vector<std::uint8_t> facts = FactsRecord(play.facts);
  std::size_t total = tablesEnd + facts.size();
  for (const EncodedSize& size : encoding.sizes) total += size.block;
  if (total >= kNoText) {
    writerErrors.Add(play.topicCountLine, "the play file would pass 4 gigabytes");
    return false;
  }

  std::vector<std::uint8_t> file(total, 0);
  WriteHeader(play, encoding.table, bufferSize, file);
  if (!facts.empty()) file[format::kFlagsOffset] = format::kFlagPlayFacts;
  std::copy(facts.begin(), facts.end(), file.begin() + static_cast<std::ptrdiff_t>(tablesEnd));
  WriteTopics(play, header, encoding.table, encoding.sizes, tablesEnd + facts.size(), file);
  out = std::move(file);
  return true;
}

}  // namespace scrtool
