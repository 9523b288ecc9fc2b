#include "format/play_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "format/block_source.h"
#include "format/play_file_format.h"
#include "format/read_status.h"
#include "tools/scr_file/play_definition.h"
#include "tools/scr_file/play_file_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using scrtool::PutU16;
using scrtool::PutU32;

const Bytes kText = {'a', ' ', 'w', 'o', 'r', 'd', 13, 0};

// Topic 1 with kText, topic 2 without text.
Bytes SmallFile() {
  scrtool::PlayDefinition play;
  play.nameSize = 4;
  play.listCount = 1;
  play.topicList = {1, 1};
  play.topics = {{"One", true, kText, 0}, {"Two", false, {}, 0}};
  Bytes file;
  std::vector<scrtool::Diagnostic> errors;
  EXPECT_TRUE(scrtool::WritePlayFile(play, "test", file, errors));
  return file;
}

format::PlayFileHeader HeaderOf(const Bytes& file) {
  format::PlayFileHeader header{};
  EXPECT_TRUE(format::ReadHeader(format::BlockSource(file), header).Ok());
  return header;
}

std::size_t EntryOffset(const Bytes& file, std::uint16_t topic) {
  return static_cast<std::size_t>(format::IndexEntryOffset(HeaderOf(file), topic));
}

TEST(PlayReader, EachFailureOfLoadingATopicHasItsCodeAndNamesTheTopic) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::uint16_t topic;
    std::size_t bufferSize;
    std::uint16_t code;
    std::size_t decodedLength;  // what LoadTopic says the decoding wrote
  };
  const Bytes good = SmallFile();
  const Case kCases[] = {
      {"loaded", [](Bytes&) {}, 1, 64, 0, kText.size()},
      {"no topic 0", [](Bytes&) {}, 0, 64, format::kNoTopicText, 0},
      {"no topic above topicCount", [](Bytes&) {}, 3, 64, format::kNoTopicText, 0},
      {"a topic without text", [](Bytes&) {}, 2, 64, format::kNoTopicText, 0},
      {"the index entry cut by the file's end", [](Bytes& f) { f.resize(EntryOffset(f, 1) + 3); },
       1, 64, format::kFileEndsEarly, 0},
      {"an empty block", [](Bytes& f) { PutU16(f, EntryOffset(f, 1) + 4, 0); }, 1, 64,
       format::kEmptyBlock, 0},
      {"the block past the file's end",
       [](Bytes& f) { PutU32(f, EntryOffset(f, 1), static_cast<std::uint32_t>(f.size() - 1)); }, 1,
       64, format::kFileEndsEarly, 0},
      {"a buffer shorter than the block", [](Bytes&) {}, 1, 1, format::kBlockAboveBuffer, 0},
      {"a buffer shorter than the text", [](Bytes&) {}, 1, kText.size() - 1,
       format::kTextPastBuffer, kText.size() - 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    c.damage(file);
    const format::PlayReader reader(format::BlockSource(file), HeaderOf(file));
    Bytes buffer(c.bufferSize);
    std::size_t decoded = 12345;
    const platform::Status status = reader.LoadTopic(c.topic, buffer, &decoded);
    EXPECT_EQ(status.code, c.code) << status.reason;
    EXPECT_EQ(decoded, c.decodedLength);
    if (status.Ok()) {
      EXPECT_TRUE(std::equal(kText.begin(), kText.end(), buffer.begin()));
    } else {
      EXPECT_NE(status.reason.find("topic " + std::to_string(c.topic)), std::string::npos)
          << status.reason;
    }
    // With room for any text only the block's own failures remain.
    Bytes whole = {1, 2, 3};
    const platform::Status wholeStatus = reader.LoadWholeText(c.topic, whole);
    const bool bufferFailure =
        c.code == format::kBlockAboveBuffer || c.code == format::kTextPastBuffer;
    EXPECT_EQ(wholeStatus.code, bufferFailure ? 0 : c.code) << wholeStatus.reason;
    EXPECT_EQ(whole, wholeStatus.Ok() ? kText : Bytes{});
  }
}

TEST(PlayReader, TheWholeTextIsTheBlocksOwnWhereDecodingInPlaceWouldOverwriteIt) {
  // Fifteen letters fill the character table and decode two bytes a block
  // byte, catching up with the block at the end of a buffer only as long as
  // the text; the escapes after them (three nibbles a byte) are then
  // overwritten before they are read.
  Bytes text;
  for (int k = 0; k < 4; ++k)
    for (char c = 'a'; c <= 'o'; ++c) text.push_back(static_cast<std::uint8_t>(c));
  for (int b = 0x80; b < 0x94; ++b) text.push_back(static_cast<std::uint8_t>(b));
  text.push_back(0);
  scrtool::PlayDefinition play;
  play.listCount = 1;
  play.topicList = {1};
  play.topics = {{"A", true, text, 0}};
  Bytes file;
  std::vector<scrtool::Diagnostic> errors;
  ASSERT_TRUE(scrtool::WritePlayFile(play, "test", file, errors));
  const format::PlayReader reader(format::BlockSource(file), HeaderOf(file));

  // The block's text: the text written, and a nibble of filler at most.
  Bytes whole;
  ASSERT_TRUE(reader.LoadWholeText(1, whole).Ok());
  ASSERT_GE(whole.size(), text.size());
  EXPECT_LE(whole.size(), text.size() + 1);
  EXPECT_TRUE(std::equal(text.begin(), text.end(), whole.begin()));
  // In a buffer only as long as the text the reader gets something else.
  Bytes inPlace(text.size());
  std::size_t decoded = 0;
  const platform::Status status = reader.LoadTopic(1, inPlace, &decoded);
  inPlace.resize(decoded);
  EXPECT_FALSE(status.Ok() && inPlace == whole) << "the block was not overwritten";
}

}  // namespace
