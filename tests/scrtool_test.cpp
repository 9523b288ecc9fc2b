/*
 * Exercises the path from play source text to play file and back. Sources go through
 * BuildPlayFile, and the resulting bytes are read back with PlayFileView and DecodeTopicText,
 * turned into source again by DumpPlayFile, or examined by CheckPlayFile. The helpers at the top
 * build a file and take out decoded texts and names, so a test can compare bytes without handling
 * the packed form itself. Damage is applied to a copy of a good file at offsets taken from the
 * undamaged one. Further tests cover findings tied to source lines, preview titles and replacing a
 * file on disk.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "format/play_file_format.h"
#include "format/play_file_view.h"
#include "format/topic_list.h"
#include "format/topic_text_decoder.h"
#include "platform/posix_file_system.h"
#include "test_support.h"
#include "tools/scr_file/diagnostic.h"
#include "tools/scr_file/play_file_checker.h"
#include "tools/scr_file/play_file_writer.h"
#include "tools/scrtool/play_preview.h"
#include "tools/source/play_file_builder.h"
#include "tools/source/play_file_dumper.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A string literal passed here ends at its first zero byte, because string_view measures it that
// way. A text with zeros inside has to arrive as a std::string built with an explicit length.
Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Puts a line end after every line, the last one included, and gives an empty string for no lines.
// It serves mainly as the text of failure messages.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// The diagnostics as scrtool prints them.
std::vector<std::string> Said(const std::vector<scrtool::Diagnostic>& diagnostics) {
  std::vector<std::string> lines;
  for (const scrtool::Diagnostic& d : diagnostics) lines.push_back(scrtool::FormatDiagnostic(d));
  return lines;
}

std::string Joined(const std::vector<scrtool::Diagnostic>& diagnostics) {
  return Joined(Said(diagnostics));
}

// Builds a source that is expected to be valid, under the name t.play. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value. After a failed build the
// caller therefore goes on with an empty file, and the build's errors are in the test output.
Bytes MustBuild(std::string_view source) {
  Bytes file;
  std::vector<scrtool::Diagnostic> errors;
  EXPECT_TRUE(scrtool::BuildPlayFile(source, "t.play", file, errors)) << Joined(errors);
  return file;
}

using scrtool::PutU16;
using scrtool::PutU32;

// The text of topic t as the reader's decoder gives it, with the header's
// bufferSize as capacity; empty when the topic has no text.
Bytes DecodedText(const Bytes& file, std::uint16_t t) {
  format::PlayFileView image(file);
  std::optional<format::TopicIndexEntry> entry = image.IndexEntry(t);
  if (!entry || !entry->HasText()) return {};
  std::optional<std::span<const std::uint8_t>> block = image.Block(*entry);
  if (!block) return {};
  // The header's own bufferSize is the capacity on purpose. A value too small for this topic shows
  // up as an incomplete decode in whichever test asked for the text.
  Bytes out(image.Header().bufferSize);
  // entry->length counts the packed bytes of the block, not the characters of the text. One packed
  // byte can yield two decoded ones.
  format::DecodeResult r = format::DecodeTopicText(image.Header().charTable.data(), entry->length,
                                                   block->data(), out.data(), out.size());
  EXPECT_TRUE(r.complete) << "topic " << t;
  // r.written can include one byte decoded from the filler nibble behind the end code, so two
  // equal texts may differ in that last byte. TextThroughEnd takes it off before a comparison.
  out.resize(r.written);
  return out;
}

// The text proper: the decoded bytes up to and including the last end code.
Bytes TextThroughEnd(Bytes decoded) {
  // The search runs from the back because a zero can also stand inside a text, for example as the
  // high byte of a cross-reference's topic number. For 'a' 13 0 13 the zero is found one step from
  // the end, so 4 - 1 = 3 bytes stay. Without any end code the iterator is at rend and the result
  // is empty.
  auto last = std::find(decoded.rbegin(), decoded.rend(), format::kEndOfText);
  decoded.resize(static_cast<std::size_t>(decoded.rend() - last));
  return decoded;
}

// Gives a topic's name with any zero bytes in it kept, since the string is made from the span's
// ends and not from a C string. A slot that cannot be read gives a marker text, which then appears
// in the failed comparison.
std::string NameOf(const Bytes& file, std::uint16_t t) {
  format::PlayFileView image(file);
  std::optional<std::span<const std::uint8_t>> slot = image.NameSlot(t);
  if (!slot) return "<unreadable>";
  std::span<const std::uint8_t> name = format::SlotName(*slot);
  return std::string(name.begin(), name.end());
}

// ---------------------------------------------------------------- build

struct SourceErrorCase {
  const char* what;
  // Held as std::string because some cases are put together at run time, such as the one with
  // 70,000 letters.
  std::string source;
  // Counted from 1, and it is the line of the first error reported. For a limit on the whole play
  // it is the line of the directive or topic that caused it.
  int line;
  const char* fragment;  // part of the message after "t.play:LINE: "
};

// Feeds sources with one mistake each to the builder and looks at the first diagnostic: it must
// start with the right line and hold the expected words. Sources that fail must also leave no
// output bytes.
TEST(ScrtoolBuild, SourceErrorsNameTheLineAndWriteNothing) {
  const std::string longText(70000, 'a');
  // Several limits follow from sizes. A topic index entry takes 6 bytes, so entry 10923 starts at
  // 10922 * 6 = 65532, which fits 16 bits, while entry 10924 would start at 65538. With @namesize
  // 100, a highest topic number of 700 needs 700 * 100 = 70000 bytes of names. @namesize 4 holds 3
  // characters, as one byte of the slot is the length.
  const SourceErrorCase kCases[] = {
      {"character without a code page 437 form", "@topic 1 A\nfine\nten \xE2\x82\xAC only\n", 3,
       "U+20AC) has no code page 437 form"},
      {"a tab in a name", "@topic 1 A\tB\n", 1, "a tab in the name"},
      {"a title given twice", "@title A\n@title B\n@topic 1 A\n", 2,
       "@title is given twice (first at line 1)"},
      {"an empty title", "@topic 1 A\n@title  \n", 2, "@title needs the play's title"},
      {"character without CP437 form in a title", "@title Caf\xE2\x82\xAC\n@topic 1 A\n", 1,
       "in the title has no code page 437 form"},
      {"a tab in a cross-reference's target", "@topic 1 A\n[[a|A\t]]\n", 2,
       "the control character U+0009 has no code page 437 form"},
      {"character without CP437 form in a name", "@topic 1 Caf\xE2\x82\xAC\n", 1, "in the name"},
      {"glyph of a control code in a text", "@topic 1 A\nlove \xE2\x99\xA5\n", 2, "write \\x03"},
      {"invalid UTF-8", "@topic 1 A\nbad \xC3\n", 2, "not valid UTF-8"},
      {"unknown cross-reference name", "@topic 1 A\nsee [[the quay]]\n@topic 2 Harbour\n", 2,
       "unknown cross-reference target 'the quay'"},
      {"ambiguous cross-reference name",
       "@topic 1 A\n[[x|stair]]\n@topic 2 Stair\n@topic 3 STAIR\n", 2,
       "is ambiguous: topics 2 and 3"},
      {"cross-reference name of a topic without text", "@topic 1 A\n[[next]]\n@name 400 Next\n", 2,
       "is topic 400, which has no text"},
      {"cross-reference number above 65535", "@topic 1 A\n[[x|70000]]\n", 2, "above 65535"},
      {"unclosed cross-reference", "@topic 1 A\n[[stair|2\n@topic 2 Stair\n", 2,
       "without its closing ']]'"},
      {"nested cross-reference", "@topic 1 A\n[[a [[b]]|1]]\n", 2, "inside a cross-reference"},
      {"cross-reference without words", "@topic 1 A\n[[|1]]\n", 2, "needs words"},
      {"cross-reference whose target is blanks and a switch", "@topic 1 A\n[[x| \\x02 ]]\n", 2,
       "a cross-reference without a target"},
      {"emphasis inside a cross-reference's words",
       "@topic 1 A\nok\n[[a{1}bc{1}d|2]]\n@topic 2 B\n", 3,
       "topic 1: the emphasis switch {1} inside the words of a cross-reference"},
      {"an escaped switch inside the words", "@topic 1 A\n@topic 2 B\n[[x\\x03y|A]]\n", 3,
       "topic 2: the emphasis switch {3} inside the words"},
      {"a code 4 inside the words", "@topic 1 A\n[[a\\x04\\x01\\x00b|1]]\n", 2,
       "topic 1: a cross-reference start (\\x04) inside the words"},
      {"unknown escape", "@topic 1 A\nback\\q\n", 2, "unknown escape '\\q'"},
      {"short hex escape", "@topic 1 A\n\\x4\n", 2, "two hex digits"},
      {"@offer above the number of topics", "@list 1 2\n@offer 3\n@topic 1 A\n@topic 2 B\n", 2,
       "@offer 3 is above the number of topics (2)"},
      {"@offer above the @list entries", "@list 1\n@offer 2\n@topic 1 A\n@topic 2 B\n", 2,
       "offers more entries than the 1 given"},
      {"name too long for @namesize", "@namesize 4\n@topic 1 Abc\n@topic 2 Abcd\n", 3,
       "has 4 characters; @namesize 4 holds at most 3"},
      {"name too long for any slot", "@topic 1 " + std::string(255, 'n') + "\n", 1, "at most 254"},
      {"unknown directive", "@topic 1 A\n@pgae\n", 2, "unknown directive '@pgae'"},
      // The source's words in a message are written as text (control
      // characters as \xHH), never as commands to the terminal.
      {"a control character in a directive", "@topic 1 A\n@\x1b[2J\n", 2,
       "unknown directive '@\\x1B[2J'"},
      {"a control character in a topic number", "@topic \x1b]0;T\a\n", 1, "not '\\x1B]0;T\\x07'"},
      {"a C1 byte in a topic list entry",
       "@list \x9b"
       "1\n@topic 1 A\n",
       1, "not '\\x9B1'"},
      {"a control character in a number", "@width 6\x1b\n@topic 1 A\n", 1, "not '6\\x1B'"},
      {"an escape of a control character", "@topic 1 A\nback\\\x1b\n", 2,
       "unknown escape '\\\\x1B'"},
      {"directive given twice", "@width 60\n@width 70\n@topic 1 A\n", 2,
       "given twice (first at line 1)"},
      {"window width out of range", "@width 3\n@topic 1 A\n", 1, "from 4 to 255"},
      {"topic number 0", "@topic 0 Zero\n", 1, "topic number from 1 to 65535, not '0'"},
      {"topic defined twice", "@topic 1 A\n@name 1 B\n", 2, "already defined at line 1"},
      {"text before the first topic", "stray words\n@topic 1 A\n", 1, "text outside a topic"},
      {"text after a @name", "@name 1 A\nwords\n", 2, "has no text"},
      {"@page outside a text", "@page\n@topic 1 A\n", 1, "@page outside"},
      {"topic list entry 0", "@list 1 0\n@topic 1 A\n", 1, "not '0'"},
      {"topic list longer than the play", "@list 1 1 1\n@topic 2 A\n", 1, "more than the 2 topics"},
      {"no topics", "@-- nothing\n", 1, "defines no topics"},
      {"too many topics for 16-bit index offsets", "@name 10924\n", 1,
       "10924 topics, more than 10923: other readers of this format compute topic index "
       "offsets in 16 bits"},
      {"name table above 64K", "@namesize 100\n@name 700 A\n", 1,
       "make a name table of 70000 bytes"},
      {"text too long for a 16-bit buffer", "@topic 1 A\n" + longText + "\n", 1, "more than 65535"},
  };
  for (const SourceErrorCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Starts with bytes in it, so that the emptiness checked below proves the failed build cleared
    // the output and did not merely leave it alone.
    Bytes file = {1, 2, 3};
    std::vector<scrtool::Diagnostic> errors;
    EXPECT_FALSE(scrtool::BuildPlayFile(c.source, "t.play", file, errors));
    EXPECT_TRUE(file.empty());
    // Stops here when there is no error, since errors[0] is read next.
    ASSERT_FALSE(errors.empty());
    const std::string said = scrtool::FormatDiagnostic(errors[0]);
    const std::string prefix = "t.play:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(said.substr(0, prefix.size()), prefix) << said;
    EXPECT_NE(said.find(c.fragment), std::string::npos) << said;
  }
}

// An error about the whole file (the import short of memory) names no line.
TEST(ScrtoolBuild, ADiagnosticWithoutALineNamesTheFileAlone) {
  EXPECT_EQ(scrtool::FormatDiagnostic({.file = "s.fountain", .reason = "not enough memory"}),
            "s.fountain: not enough memory");
}

TEST(ScrtoolBuild, ReportsEveryErrorInLineOrder) {
  Bytes file;
  std::vector<scrtool::Diagnostic> errors;
  EXPECT_FALSE(
      scrtool::BuildPlayFile("@topic 1 A\n[[nowhere]]\n@bad\n\\q\n", "s.play", file, errors));
  const std::vector<std::string> said = Said(errors);
  ASSERT_EQ(said.size(), 3u) << Joined(said);
  // "s.play:2:" has 9 characters, so the comparison covers the file name and the complete line
  // number.
  EXPECT_EQ(said[0].substr(0, 9), "s.play:2:");
  EXPECT_EQ(said[1].substr(0, 9), "s.play:3:");
  EXPECT_EQ(said[2].substr(0, 9), "s.play:4:");
}

// Pins the file format byte by byte. A change in table order, nibble order, filler or padding
// fails here even when the builder and the decoder still agree with each other.
TEST(ScrtoolBuild, SmallSourceGivesExactFile) {
  // @list gives two entries and @offer 1 offers just the first. The highest number used is 4, so
  // the file has four topics, and topic 3 exists without a name or a text.
  const Bytes file = MustBuild(
      "@width 60\n"
      "@list 2 1\n"
      "@offer 1\n"
      "@topic 1 Ab\n"
      "ab\n"
      "@topic 2 B\n"
      "a\n"
      "@name 4 Four\n");
  // Texts: topic 1 "ab" 13 0, topic 2 "a" 13 0. Bytes 0, 13 and 'a' occur
  // twice, 'b' once; the rest of the table is the smallest unused bytes.
  const Bytes table = {0, 13, 'a', 'b', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Topic 1: nibbles 2 3 1 0. Topic 2: nibbles 2 1 0 and filler 1 (table[0]
  // is the end code, so the filler is code 1).
  const Bytes expected = [&] {
    // The header is 28 bytes: the magic, 8 bytes of counts and sizes, the 15-byte character table
    // and a closing zero. Among the sizes, bufferSize is 4, twice the longest packed length of 2,
    // and the name slot is 5, for the 4 letters of "Four" and their length byte.
    Bytes f = ToBytes("TPH2");
    f.insert(f.end(), {4, 0, 4, 0, 1, 0, 5, 60});
    f.insert(f.end(), table.begin(), table.end());
    f.push_back(0);
    // Four slots of 5 bytes, each with the length first and zeros after the name. Topic 3's slot
    // is all zeros, which is an empty name.
    const Bytes names = {2, 'A', 'b', 0, 0, 1, 'B', 0, 0, 0, 0, 0, 0, 0, 0, 4, 'F', 'o', 'u', 'r'};
    f.insert(f.end(), names.begin(), names.end());
    // Each entry has a 4-byte offset and a 2-byte packed length, low byte first. The tables take
    // 28 + 20 + 24 + 8 = 80 bytes, so the first block starts at 80 and the second, after 2 bytes,
    // at 82. Topics 3 and 4 have no text and carry the offset 0xFFFFFFFF with length 0.
    const Bytes index = {80,   0,    0,    0,    2, 0, 82,   0,    0,    0,    2, 0,
                         0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    f.insert(f.end(), index.begin(), index.end());
    // The list has room for as many entries as there are topics. The two given ones come first,
    // and the remainder is filled with 1.
    f.insert(f.end(), {2, 0, 1, 0, 1, 0, 1, 0});
    // The earlier nibble goes into the low half of a byte: 2 and 3 make 0x32, 1 and 0 make 0x01.
    f.insert(f.end(), {0x32, 0x01, 0x12, 0x10});
    return f;
  }();
  EXPECT_EQ(file, expected);
  EXPECT_EQ(DecodedText(file, 1), (Bytes{'a', 'b', 13, 0}));
  EXPECT_EQ(DecodedText(file, 2), (Bytes{'a', 13, 0, 13}));  // the filler decodes after the end
}

TEST(ScrtoolBuild, TextsDecodeBackExactly) {
  // More than 15 different bytes, so that escapes are needed, code page 437
  // characters above 0x7F, markup and a text without a final line end.
  const Bytes file = MustBuild(
      "@list 1\n"
      "@topic 1 Caf\xC3\xA9 \\x00\\\\\n"
      "The quick brown fox, {2}jumps{2} \\[over\\] caf\xC3\xA9 \xC2\xBD \xE2\x99\xA0!\n"
      "@page\n"
      "See [[the dog|2]] and [[Caf\xC3\xA9 \\x00\\\\]]\\x0Chere\\xff\\\n"
      "@topic 2 Dog\n"
      "@@ at\n");
  // The expected bytes are written out by hand and not taken from the builder. In the source, {2}
  // becomes the single byte 2, @page becomes 12 after the line's own 13, and the backslash at the
  // end of the last line suppresses its 13, so 0 follows 0xFF directly.
  const Bytes text1 = [] {
    Bytes t = ToBytes("The quick brown fox, ");
    t.push_back(2);
    for (char c : std::string("jumps")) t.push_back(static_cast<std::uint8_t>(c));
    t.push_back(2);
    for (char c : std::string(" [over] caf")) t.push_back(static_cast<std::uint8_t>(c));
    t.insert(t.end(), {0x82, ' ', 0xAB, ' ', 0x06, '!', 13, 12});
    for (char c : std::string("See ")) t.push_back(static_cast<std::uint8_t>(c));
    // A cross-reference is stored as 4, the topic number in two bytes with the low byte first, 5,
    // the words, and a closing 5.
    t.insert(t.end(), {4, 2, 0, 5, 't', 'h', 'e', ' ', 'd', 'o', 'g', 5});
    // This reference has no target of its own, so its words are looked up as a topic name. They
    // match topic 1, whose name contains the same escaped zero and backslash, and the number
    // stored is 1.
    t.insert(t.end(), {' ', 'a', 'n', 'd', ' ', 4, 1, 0, 5, 'C', 'a', 'f', 0x82, ' ', 0, '\\', 5});
    t.insert(t.end(), {12, 'h', 'e', 'r', 'e', 0xFF, 0});
    return t;
  }();
  EXPECT_EQ(TextThroughEnd(DecodedText(file, 1)), text1);
  EXPECT_EQ(TextThroughEnd(DecodedText(file, 2)), (Bytes{'@', ' ', 'a', 't', 13, 0}));
  // The length 7 is given because the name has a zero inside, at which a plain literal would end.
  EXPECT_EQ(NameOf(file, 1), std::string("Caf\x82 \0\\", 7));
  EXPECT_EQ(file[format::kNameSizeOffset], 8);  // the longest name, 7, plus its length byte
  EXPECT_EQ(format::PlayFileView(file).Header().listCount, 1);
  // The source has no @width line, so this is the builder's default.
  EXPECT_EQ(file[format::kWindowWidthOffset], 80);
}

TEST(ScrtoolBuild, BufferSizeIsTheSmallestThatHoldsEveryTopic) {
  // 30 letters of the table pack into 15 bytes: the buffer needs 2 * 15.
  // 11 escaped bytes (33 nibbles, 17 bytes with the filler) need 2 * 17.
  const Bytes file = MustBuild("@topic 1 A\naaaaaaaaaaaaaaaaaaaaaaaaaaaaa\\\n@topic 2 B\n");
  EXPECT_EQ(format::PlayFileView(file).Header().bufferSize, 30);
  // In the first text the end code, '0' to '9' and 'a' to 'd' have places in the table, the end
  // code because it occurs in both texts and the others as the smallest bytes among those seen
  // once. That makes 15 single nibbles and 22 * 3 = 66 for the escaped letters 'e' to 'z', 81 in
  // all. With the filler they pack into 41 bytes, which asks for a buffer of 82.
  const Bytes wide = MustBuild(
      "@list 1 2\n"
      "@topic 1 A\n"
      "abcdefghijklmnopqrstuvwxyz0123456789\\\n"
      "@topic 2 B\n"
      "\xC3\x87\xC3\xBC\xC3\xA9\xC3\xA2\xC3\xA4\xC3\xA0\xC3\xA5\xC3\xA7\xC3\xAA\xC3\xAB\\\n");
  format::PlayFileView image(wide);
  std::uint32_t need = 1;
  // Counted in 32 bits: a 16-bit count up to and including 65,535 would wrap.
  for (std::uint32_t t32 = 1; t32 <= 2; ++t32) {
    const auto t = static_cast<std::uint16_t>(t32);
    format::TopicIndexEntry e = *image.IndexEntry(t);
    // A decoded byte takes at least one nibble, so a block yields at most twice its length. This
    // buffer therefore cannot cut the decoding short, whatever bufferSize the header claims.
    Bytes out(2u * e.length + 1);
    format::DecodeResult r = format::DecodeTopicText(
        image.Header().charTable.data(), e.length, image.Block(e)->data(), out.data(), out.size());
    // The buffer has to hold twice the packed length as well as the decoded bytes. The factor of
    // two covers decoding inside the same buffer, where the output must not overtake the packed
    // bytes still to be read.
    need = std::max<std::uint32_t>({need, 2u * e.length, static_cast<std::uint32_t>(r.written)});
  }
  EXPECT_EQ(image.Header().bufferSize, need);
  EXPECT_TRUE(scrtool::CheckPlayFile(wide).Passed());
}

TEST(ScrtoolBuild, TopicsWithoutTextAndTheFilledTopicList) {
  const Bytes file = MustBuild("@list 2 400\n@topic 2 Two\n@name 400 Next Act/Scene\n");
  format::PlayFileView image(file);
  // The highest number given sets the topic count: the numbers between 2 and 400 that the source
  // leaves out become topics without name and text. It is an ASSERT because the loops below go up
  // to 400.
  ASSERT_EQ(image.Header().topicCount, 400);
  EXPECT_EQ(image.Header().listCount, 2);
  // "Next Act/Scene" has 14 characters, and the slot needs one more byte for the length.
  EXPECT_EQ(image.Header().nameSize, 15);
  for (std::uint16_t t : {1, 3, 399, 400}) {
    format::TopicIndexEntry e = *image.IndexEntry(t);
    EXPECT_EQ(e.offset, format::kNoText) << t;
    EXPECT_EQ(e.length, 0) << t;
  }
  EXPECT_TRUE(image.IndexEntry(2)->HasText());
  EXPECT_EQ(*image.ListEntry(1), 2);
  EXPECT_EQ(*image.ListEntry(2), 400);
  // Entries beyond the two given ones point to topic 1, although topic 1 has no text here. The
  // ASSERT ends the loop at the first wrong entry instead of reporting hundreds.
  for (std::uint16_t k = 3; k <= 400; ++k) ASSERT_EQ(*image.ListEntry(k), 1) << k;
  EXPECT_EQ(NameOf(file, 400), "Next Act/Scene");
  EXPECT_EQ(NameOf(file, 1), "");
}

// Checks the choice of the character table on its own, from a definition made in memory. The
// filler rule follows from it: the filler must never decode to an end code, or a text would seem
// to end twice.
TEST(ScrtoolBuild, CharTableTakesTheMostFrequentBytesSmallestFirstOnTies) {
  scrtool::PlayDefinition play;
  play.topics.resize(1);
  play.topics[0].hasText = true;
  // 'e' four times; 'b', 'c', 'a' three times; 'z' once; the end code once.
  play.topics[0].text = ToBytes("eeeecbacbacbaz");
  // A definition's text carries its own end code, and that code is counted like any other byte.
  // ToBytes does not add it, since a literal's closing zero is not part of the string_view.
  play.topics[0].text.push_back(0);
  const scrtool::CharTable table = scrtool::ChooseCharTable(play);
  // The end code and 'z' both occur once, and 0 is the smaller, so it gets code 4 and 'z' code 5.
  // The nine places left take the smallest bytes not used yet, 1 to 9.
  const scrtool::CharTable expected = {'e', 'a', 'b', 'c', 0, 'z', 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(table, expected);
  // The filler: table[0] is not the end code, so code 0.
  scrtool::EncodedText encoded = scrtool::EncodeTopicText(Bytes{'e', 0, 'y'}, table);
  EXPECT_EQ(encoded.block, (Bytes{0x40, 0x9F, 0x07}));  // 0 4 | 15 9 | 7 filler 0
  // Three bytes were given, but the filler nibble 0 decodes to one more 'e', and the decoded
  // length includes it.
  EXPECT_EQ(encoded.decodedLength, 4u);
}

// ---------------------------------------------------------------- dump

// Builds `source`, dumps it, builds the dump, and compares everything the
// dump promises to keep; the dump of the rebuilt file equals the first dump.
void ExpectRoundTrip(const std::string& source) {
  // Contents are compared rather than file bytes: names, texts through their end code, the whole
  // topic list and the header values a source can set. The character table and the packed blocks
  // are left out, as the dump makes no mention of them.
  const Bytes first = MustBuild(source);
  std::string dumped;
  std::vector<std::string> errors;
  ASSERT_TRUE(scrtool::DumpPlayFile(first, dumped, errors)) << Joined(errors);
  Bytes second;
  std::vector<scrtool::Diagnostic> buildErrors;
  ASSERT_TRUE(scrtool::BuildPlayFile(dumped, "dump.play", second, buildErrors))
      << Joined(buildErrors) << dumped;
  format::PlayFileView a(first), b(second);
  // The loop below uses the first file's count to read entries of both files, so a difference has
  // to stop the function here.
  ASSERT_EQ(a.Header().topicCount, b.Header().topicCount) << dumped;
  EXPECT_EQ(a.Header().listCount, b.Header().listCount);
  EXPECT_EQ(a.Header().nameSize, b.Header().nameSize);
  EXPECT_EQ(a.Header().windowWidth, b.Header().windowWidth);
  EXPECT_EQ(a.Reader().Facts().facts.title, b.Reader().Facts().facts.title);
  // Counted in 32 bits: a 16-bit count up to and including 65,535 would wrap.
  for (std::uint32_t t32 = 1; t32 <= a.Header().topicCount; ++t32) {
    const auto t = static_cast<std::uint16_t>(t32);
    SCOPED_TRACE("topic " + std::to_string(t));
    EXPECT_EQ(NameOf(first, t), NameOf(second, t));
    EXPECT_EQ(a.IndexEntry(t)->HasText(), b.IndexEntry(t)->HasText());
    EXPECT_EQ(TextThroughEnd(DecodedText(first, t)), TextThroughEnd(DecodedText(second, t)))
        << dumped;
    // Covers entries beyond listCount too, because the loop runs over the topic count and the list
    // has one entry per topic.
    EXPECT_EQ(*a.ListEntry(t), *b.ListEntry(t));
  }
  std::string again;
  ASSERT_TRUE(scrtool::DumpPlayFile(second, again, errors));
  // A second dump that differs would mean that dumping keeps changing the source, even if each
  // build alone looked right.
  EXPECT_EQ(dumped, again);
}

TEST(ScrtoolDump, WritesTheSourceForms) {
  const Bytes file = MustBuild(
      "@width 70\n"
      "@list 2 1\n"
      "@topic 1 First\n"
      "@page\n"
      "A [[word|Second]], {1}loud{1} \\x0C and \\x07.\n"
      "@page\n"
      "@@ at \\\\ [x] \\[[\n"
      "end\\\n"
      "@topic 2 Second\n"
      "@name 5\n");
  std::string source;
  std::vector<std::string> errors;
  ASSERT_TRUE(scrtool::DumpPlayFile(file, source, errors)) << Joined(errors);
  // Two things differ from the source that went in. The name size is now stated, 7 for the 6
  // letters of "Second" and the length byte, so that a rebuild does not have to derive it. The
  // reference to "Second" is written by number, which stays right if a name is changed or used
  // twice. @offer is left out because both listed entries are offered.
  EXPECT_EQ(source,
            "@width 70\n"
            "@namesize 7\n"
            "@list 2 1\n"
            "@topic 1 First\n"
            "@page\n"
            "A [[word|2]], {1}loud{1} \\x0C and \\x07.\n"
            "@page\n"
            "@@ at \\\\ [x] \\[[\n"
            "end\\\n"
            "@topic 2 Second\n"
            "@name 5\n");
}

TEST(ScrtoolDump, RoundTripsAwkwardTexts) {
  // The source packs in what a dumper could easily lose: blanks at the ends of a title or name,
  // zeros in names, page breaks inside a line and on lines of their own, and a cross-reference
  // start cut off by ordinary text. It also has lines that would read as directives without their
  // doubled @. References by number to topics that do not exist are kept as they are, since build
  // checks just names for existence.
  ExpectRoundTrip(
      "@title \\x20The \\\\ Ledger \xC3\xA9\\x00\\x20\n"
      "@width 40\n"
      "@namesize 30\n"
      "@list 3 1 2\n"
      "@offer 2\n"
      "@topic 1 Controls\n"
      "\\x01\\x06\\x1F\\x7F\\xFF\\x00mid\\x04\\x01 and \xE2\x99\xA0\n"
      "twelve mid\\x0Cline and at the end\\x0C\n"
      "\\x0D in the middle, raw\\x04\\x05\\x05 codes\n"
      "@page\n"
      "@page\n"
      "after two page breaks\n"
      "last line without its end\\\n"
      "@topic 2\n"
      "@topic 3 \\x20padded name\\x20\n"
      "[[index|0]] [[missing|77]] [[a\\|b\\]\\]c|2]] \\[[[x|1]] {{1}} \\{1\\} \\\\\n"
      "@@at the start\n"
      "@@page\n"
      "@@-- not a comment\n"
      "trailing blanks   \n"
      "\n"
      "\n"
      "@topic 4 back\\\\slash \\x00 name\n"
      "\\x0C\n"
      "@name 5\n"
      "@list 9\n"
      "@name 12\n");
}

TEST(ScrtoolDump, RoundTripsTextsOfAnyBytes) {
  // Every decoded text must survive, whatever its bytes: random texts biased
  // towards the control codes and the characters the markup uses.
  std::mt19937 random(20240611);
  // Picked half of the time below, so that these bytes often stand next to each other. Evenly
  // random bytes would seldom form a complete or nearly complete cross-reference. The generator's
  // fixed seed makes each run use the same texts, so a failure can be repeated.
  const Bytes special = {0,   1,   2,   3,   4,    5,   12,  13,  '[',
                         ']', '{', '}', '|', '\\', '@', ' ', '1', 0xFF};
  scrtool::PlayDefinition play;
  // Leaves room for 11 characters, which is also the most that random() % 12 can ask for.
  play.nameSize = 12;
  play.topics.resize(120);
  play.topicList.assign(120, 1);
  for (std::size_t k = 0; k < play.topics.size(); ++k) {
    scrtool::TopicDefinition& topic = play.topics[k];
    // Topics 4, 11, 18 and so on get no text, so the dump has to switch between @topic and @name.
    topic.hasText = k % 7 != 3;
    // The random count is drawn once, when the loop starts. It can be 0, which gives an empty
    // name.
    for (std::size_t c = random() % 12; c > 0; --c) {
      std::uint8_t b =
          random() % 2 ? special[random() % special.size()] : static_cast<std::uint8_t>(random());
      topic.name.push_back(static_cast<char>(b));
    }
    if (!topic.hasText) continue;
    for (std::size_t c = random() % 200; c > 0; --c) {
      topic.text.push_back(random() % 2 ? special[random() % special.size()]
                                        : static_cast<std::uint8_t>(random()));
    }
    // The random bytes may contain zeros themselves. This one is the last, and it is the one
    // TextThroughEnd finds.
    topic.text.push_back(0);
  }
  Bytes first;
  std::vector<scrtool::Diagnostic> buildErrors;
  ASSERT_TRUE(scrtool::WritePlayFile(play, "random", first, buildErrors)) << Joined(buildErrors);
  std::string dumped;
  std::vector<std::string> errors;
  ASSERT_TRUE(scrtool::DumpPlayFile(first, dumped, errors)) << Joined(errors);
  Bytes second;
  ASSERT_TRUE(scrtool::BuildPlayFile(dumped, "dump.play", second, buildErrors))
      << Joined(buildErrors);
  // Counted in 32 bits: a 16-bit count up to and including 65,535 would wrap.
  for (std::uint32_t t32 = 1; t32 <= play.topics.size(); ++t32) {
    const auto t = static_cast<std::uint16_t>(t32);
    // Topics are numbered from 1, while the vector starts at 0.
    const scrtool::TopicDefinition& topic = play.topics[t - 1u];
    ASSERT_EQ(NameOf(second, t), topic.name) << "topic " << t;
    if (topic.hasText) {
      // Compared with the definition and not with the first file, so a byte lost by the writer is
      // noticed as well as one lost by the dump.
      ASSERT_EQ(TextThroughEnd(DecodedText(second, t)), topic.text) << "topic " << t;
    }
  }
}

TEST(ScrtoolDump, DamagedFilesAreDumpedAsFarAsTheyCanBeRead) {
  const Bytes good = MustBuild("@list 1 2\n@topic 1 One\nfirst\n@topic 2 Two\nsecond\n");
  std::string source;
  std::vector<std::string> errors;
  // Every shorter file lacks part of a table or block: false, with a reason.
  for (std::size_t size = 0; size < good.size(); ++size) {
    // Keeps the first `size` bytes, from nothing at all up to one byte short. The last block ends
    // with the file, so even the loss of one byte makes a text unreadable.
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    source.clear();
    errors.clear();
    EXPECT_FALSE(scrtool::DumpPlayFile(cut, source, errors)) << size;
    EXPECT_FALSE(errors.empty()) << size;
  }
  // A block past the end: the other topic and the names are still dumped.
  Bytes damaged = good;
  format::PlayFileView image(good);
  // Changes just the offset of topic 2 and keeps its length. The file is far shorter than 5000
  // bytes, so the block lies outside it while every table stays intact.
  PutU32(damaged, format::IndexEntryOffset(image.Header(), 2), 5000);
  source.clear();
  errors.clear();
  EXPECT_FALSE(scrtool::DumpPlayFile(damaged, source, errors));
  ASSERT_EQ(errors.size(), 1u) << Joined(errors);
  EXPECT_NE(errors[0].find("topic 2"), std::string::npos);
  EXPECT_NE(source.find("@topic 1 One\nfirst\n"), std::string::npos) << source;
  // The text is lost but the name is not, so the topic comes out in the form for topics without a
  // text.
  EXPECT_NE(source.find("@name 2 Two\n"), std::string::npos) << source;
}

// ---------------------------------------------------------------- check

constexpr const char* kCheckSource =
    "@list 1 2 400\n"
    "@topic 1 One\n"
    "Go to [[two|2]] or [[the list|0]].\n"
    "@topic 2 Two\n"
    "Back to [[one|One]].\n"
    "@name 3 Three\n"
    "@name 400 Next\n";

// One kind of damage and the finding it must lead to.
struct Mutation {
  const char* what;
  // Changes the copy in the first argument. The view in the second is of the undamaged file, so
  // offsets stay right even when the change hits the header fields they are computed from.
  std::function<void(Bytes&, const format::PlayFileView&)> apply;
  scrtool::CheckIssue issue;
};

TEST(ScrtoolCheck, GoodFileHasNoFindings) {
  // Topic 400 is offered without a text and still draws no finding, because it is the next-scene
  // entry and has a name. The reference to 0 leads to the topic list and is valid as well.
  const Bytes file = MustBuild(kCheckSource);
  scrtool::CheckReport report = scrtool::CheckPlayFile(file);
  EXPECT_EQ(report.openStatus.code, 0);
  // The message is evaluated only when the check fails, and then there is a first finding. On an
  // empty list front() would not be allowed.
  EXPECT_TRUE(report.findings.empty()) << FormatCheckFinding(report.findings.front());
  EXPECT_TRUE(report.Passed());
}

TEST(ScrtoolCheck, EachDamageIsFoundWithItsReason) {
  using scrtool::CheckIssue;
  // Gives the place of topic t's 6-byte index entry, with t counted from 1. The length stands 4
  // bytes into the entry, hence the + 4 in the cases that change it.
  auto index = [](const format::PlayFileView& im, int t) {
    return static_cast<std::size_t>(
        format::IndexEntryOffset(im.Header(), static_cast<std::uint16_t>(t)));
  };
  auto list = [](const format::PlayFileView& im, int k) {
    return static_cast<std::size_t>(
        format::ListEntryOffset(im.Header(), static_cast<std::uint16_t>(k)));
  };
  // Each case breaks one rule by as little as it can. A name length equal to nameSize is one too
  // many, because the length byte takes part of the slot. With nameSize 255 the 400 names would
  // need 102,000 bytes, above the 16-bit limit. Setting bufferSize to the packed length of topic 1
  // leaves the block fitting, but not the text it decodes to.
  const Mutation kMutations[] = {
      {"short header", [](Bytes& f, auto&) { f.resize(20); }, CheckIssue::kShortHeader},
      {"bad magic", [](Bytes& f, auto&) { f[3] = '3'; }, CheckIssue::kBadMagic},
      {"nameSize 1", [](Bytes& f, auto&) { f[format::kNameSizeOffset] = 1; },
       CheckIssue::kNameSizeTooSmall},
      {"nameSize 0", [](Bytes& f, auto&) { f[format::kNameSizeOffset] = 0; },
       CheckIssue::kNameSizeTooSmall},
      {"windowWidth 3", [](Bytes& f, auto&) { f[format::kWindowWidthOffset] = 3; },
       CheckIssue::kWindowTooNarrow},
      {"windowWidth 16", [](Bytes& f, auto&) { f[format::kWindowWidthOffset] = 16; },
       CheckIssue::kNoPageMarks},
      {"name length past the slot",
       [](Bytes& f, auto&) { f[format::kHeaderSize] = f[format::kNameSizeOffset]; },
       CheckIssue::kNameTooLong},
      {"offered list entry 0", [&](Bytes& f, auto& im) { PutU16(f, list(im, 1), 0); },
       CheckIssue::kListEntryOutOfRange},
      {"offered list entry above N", [&](Bytes& f, auto& im) { PutU16(f, list(im, 2), 401); },
       CheckIssue::kListEntryOutOfRange},
      {"unoffered list entry above N", [&](Bytes& f, auto& im) { PutU16(f, list(im, 4), 401); },
       CheckIssue::kUnofferedListEntryOutOfRange},
      {"listCount above N", [](Bytes& f, auto&) { PutU16(f, format::kListCountOffset, 401); },
       CheckIssue::kListCountTooLarge},
      {"list offers a topic without text", [&](Bytes& f, auto& im) { PutU16(f, list(im, 2), 3); },
       CheckIssue::kListedTopicWithoutText},
      {"list offers a topic that cannot be loaded",
       [&](Bytes& f, auto& im) { PutU32(f, index(im, 1), static_cast<std::uint32_t>(f.size())); },
       CheckIssue::kListedTopicUnloadable},
      {"next-scene entry without its name",
       [](Bytes& f, auto&) { f[format::kHeaderSize + 399u * f[format::kNameSizeOffset]] = 0; },
       CheckIssue::kNextSceneWithoutName},
      {"block past the end of the file",
       [&](Bytes& f, auto& im) {
         // One byte before the end: the offset itself is still inside the file, but the block is
         // longer than the single byte left.
         PutU32(f, index(im, 2), static_cast<std::uint32_t>(f.size() - 1));
       },
       CheckIssue::kBlockPastEnd},
      {"block of length 0", [&](Bytes& f, auto& im) { PutU16(f, index(im, 2) + 4, 0); },
       CheckIssue::kEmptyBlock},
      {"block above bufferSize", [](Bytes& f, auto&) { PutU16(f, format::kBufferSizeOffset, 4); },
       CheckIssue::kBlockAboveBufferSize},
      {"decoded text above bufferSize",
       [&](Bytes& f, auto& im) { PutU16(f, format::kBufferSizeOffset, im.IndexEntry(1)->length); },
       CheckIssue::kDecodedAboveBufferSize},
      {"texts without an end code",
       [](Bytes& f, auto&) {
         auto* table = &f[format::kCharTableOffset];
         // Every nibble that stood for 0 now decodes to '~', so the texts keep their length and
         // lose their end. The blocks themselves are not touched.
         std::replace(table, table + format::kCharTableSize, std::uint8_t{0}, std::uint8_t{'~'});
       },
       CheckIssue::kNoEndCode},
      {"cross-reference to a topic that cannot be loaded",
       [&](Bytes& f, auto& im) { PutU16(f, index(im, 2) + 4, 0); },
       CheckIssue::kCrossRefToUnloadableTopic},
      {"name table past 16 bits", [](Bytes& f, auto&) { f[format::kNameSizeOffset] = 255; },
       CheckIssue::kTableTooLarge},
      {"tables past the end of the file",
       [&](Bytes& f, auto& im) {
         // Cuts the file in the middle of the second list entry, so the header, the names and the
         // index are still complete.
         f.resize(static_cast<std::size_t>(format::TopicListOffset(im.Header())) + 3);
       },
       CheckIssue::kTablePastEnd},
      {"no topics",
       [](Bytes& f, auto&) {
         // listCount has to go to 0 as well. Left at 3 it would be above the topic count, which is
         // a different finding.
         PutU16(f, format::kTopicCountOffset, 0), PutU16(f, format::kListCountOffset, 0);
       },
       CheckIssue::kNothingOffered},
      {"listCount 0", [](Bytes& f, auto&) { PutU16(f, format::kListCountOffset, 0); },
       CheckIssue::kNothingOffered},
      // The dumper below goes through every topic number of it, and ends.
      {"a 28-byte file claiming 65,535 topics",
       [](Bytes& f, auto&) {
         f.resize(format::kHeaderSize);
         PutU16(f, format::kTopicCountOffset, 0xFFFF);
       },
       CheckIssue::kTableTooLarge},
  };
  const Bytes good = MustBuild(kCheckSource);
  const format::PlayFileView image(good);
  for (const Mutation& m : kMutations) {
    SCOPED_TRACE(m.what);
    // A new copy for each case keeps one damage from adding to the next, and leaves `good`, which
    // the view reads, unchanged.
    Bytes file = good;
    m.apply(file, image);
    scrtool::CheckReport report = scrtool::CheckPlayFile(file);
    std::string listing;
    for (const auto& f : report.findings) listing += scrtool::FormatCheckFinding(f) + "\n";
    // Asks whether the finding is present and not whether it is alone, since one damage can have
    // several effects. An unloadable topic, for example, is also a bad target for the references
    // to it.
    EXPECT_TRUE(report.Has(m.issue)) << listing;
    // The file passes exactly when the expected issue is a warning. This also shows that a case
    // meant as a warning brings no error with it.
    EXPECT_EQ(report.Passed(), scrtool::IsWarning(m.issue)) << listing;
    // A damaged file must never crash the dumper either.
    std::string source;
    std::vector<std::string> errors;
    // The result is ignored, as either answer is acceptable for a damaged file. What counts is
    // that the call returns.
    scrtool::DumpPlayFile(file, source, errors);
  }
  // One byte short of the 28-byte header. A short header and a wrong magic are told apart by the
  // open status code.
  EXPECT_EQ(scrtool::CheckPlayFile(Bytes(good.begin(), good.begin() + 27)).openStatus.code, 100);
  Bytes magic = good;
  magic[0] = 'X';
  EXPECT_EQ(scrtool::CheckPlayFile(magic).openStatus.code, 106);
}

struct CheckSourceCase {
  const char* what;
  std::string source;  // build accepts it
  scrtool::CheckIssue issue;
};

// Sources that are correct as source but make a play the reader cannot show fully. Build must
// accept them, and the check must then give exactly one finding for each.
TEST(ScrtoolCheck, FindsWhatBuildAccepts) {
  using scrtool::CheckIssue;
  std::string fiftyPages = "@list 1\n@topic 1 Long\n";
  // The page break ends each page after one line, so 50 rounds make 50 pages, one above the limit.
  for (int k = 0; k < 50; ++k) fiftyPages += "page\n@page\n";
  std::string manyRefs = "@list 1\n@topic 1 Refs\n";
  // All 61 references lead to the topic list, a valid target, so their number is all there is to
  // find.
  for (int k = 0; k < 61; ++k) manyRefs += "[[r|0]]\n";
  const CheckSourceCase kCases[] = {
      {"cross-reference to a topic without text", "@list 1\n@topic 1 A\n[[x|3]]\n@name 3 C\n",
       CheckIssue::kCrossRefToTopicWithoutText},
      {"cross-reference to an undefined topic", "@list 1\n@topic 1 A\n[[x|2]]\n@name 3 C\n",
       CheckIssue::kCrossRefToTopicWithoutText},
      {"cross-reference above topicCount", "@list 1\n@topic 1 A\n[[x|999]]\n",
       CheckIssue::kCrossRefAboveTopicCount},
      {"code 4 at the end of the text", "@list 2\n@topic 1 A\nword\\x04\\\n@topic 2 B\nx\n",
       CheckIssue::kCrossRefCut},
      {"code 4 with one topic byte", "@list 2\n@topic 1 A\n\\x04\\x07\\\n@topic 2 B\nx\n",
       CheckIssue::kCrossRefCut},
      {"list offers a topic without text", "@list 1 3\n@topic 1 A\nx\n@name 3 C\n",
       CheckIssue::kListedTopicWithoutText},
      {"next-scene entry without its name", "@list 1 400\n@topic 1 A\nx\n@name 400\n",
       CheckIssue::kNextSceneWithoutName},
      {"more than 49 pages", fiftyPages, CheckIssue::kTooManyPages},
      {"more than 60 cross-references", manyRefs, CheckIssue::kTooManyCrossRefs},
      {"window too narrow for page marks", "@width 16\n@list 1\n@topic 1 A\nx\n",
       CheckIssue::kNoPageMarks},
      // What makes the reader show nothing of a play, or an empty page.
      {"a topic list that offers nothing", "@topic 1 A\nline\n", CheckIssue::kNothingOffered},
      {"an empty text", "@list 1 2\n@topic 1 A\nx\n@topic 2 B\n", CheckIssue::kEmptyText},
  };
  for (const CheckSourceCase& c : kCases) {
    SCOPED_TRACE(c.what);
    scrtool::CheckReport report = scrtool::CheckPlayFile(MustBuild(c.source));
    std::string listing;
    for (const auto& f : report.findings) listing += scrtool::FormatCheckFinding(f) + "\n";
    EXPECT_TRUE(report.Has(c.issue)) << listing;
    // Stricter than the test on damaged files: a second finding would mean that the check reports
    // one cause twice or that the source has another problem.
    EXPECT_EQ(report.findings.size(), 1u) << listing;
    EXPECT_EQ(report.Passed(), scrtool::IsWarning(c.issue)) << listing;
  }
  // The limits themselves are fine: 49 pages and 60 cross-references.
  std::string fortyNine = "@list 1\n@topic 1 Long\n";
  // The last @page is followed by the end code alone, which opens no further page, so the count
  // stays at 49.
  for (int k = 0; k < 49; ++k) fortyNine += "page\n@page\n";
  EXPECT_TRUE(scrtool::CheckPlayFile(MustBuild(fortyNine)).findings.empty());
  std::string sixty = "@list 1\n@topic 1 Refs\n";
  for (int k = 0; k < 60; ++k) sixty += "[[r|0]]\n";
  EXPECT_TRUE(scrtool::CheckPlayFile(MustBuild(sixty)).findings.empty());
}

// A file with codes inside a cross-reference's words, as another writer
// could make it: the source format cannot, so it is written from a
// definition.
Bytes WithFirstText(const Bytes& text) {
  scrtool::PlayDefinition play;
  // A slot of 4 holds the 3 letters of each name and the length byte. The caller's text must bring
  // its own end code, since it is written as given.
  play.nameSize = 4;
  play.listCount = 2;
  play.topicList = {1, 2};
  play.topics.resize(2);
  play.topics[0] = {"One", true, text, 0};
  play.topics[1] = {"Two", true, {'x', 13, 0}, 0};
  Bytes file;
  std::vector<scrtool::Diagnostic> errors;
  EXPECT_TRUE(scrtool::WritePlayFile(play, "foreign", file, errors)) << Joined(errors);
  return file;
}

TEST(ScrtoolCheck, RejectsCodesInsideCrossReferenceWords) {
  struct Case {
    const char* what;
    Bytes text;
    std::vector<std::string> where;  // of each finding
  };
  const Case cases[] = {
      {"emphasis on and off",
       {'s', 13, 4, 2, 0, 5, 'a', 1, 'b', 'c', 1, 'd', 5, 13, 0},
       {"topic 1, text offset 7 (line 2 of the text)",
        "topic 1, text offset 10 (line 2 of the text)"}},
      {"a cross-reference start",
       {4, 2, 0, 5, 'a', 4, 2, 0, 'b', 5, 0},
       {"topic 1, text offset 5 (line 1 of the text)"}},
      {"codes after the words", {4, 2, 0, 5, 'a', 5, 3, 'b', 3, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const scrtool::CheckReport report = scrtool::CheckPlayFile(WithFirstText(c.text));
    std::vector<std::string> where;
    for (const scrtool::CheckFinding& f : report.findings) {
      EXPECT_EQ(f.issue, scrtool::CheckIssue::kCodeInCrossRefWords) << FormatCheckFinding(f);
      where.push_back(f.where);
    }
    // Compares the whole list, so a missing, an extra or a misplaced finding fails, and so does a
    // change in order.
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(report.Passed(), c.where.empty());
  }
}

TEST(ScrtoolCheck, CountsPagesAsTheLayoutDoes) {
  // 23 lines fill a page; the end code right after them opens no new page,
  // and a page break right after a full page is dropped.
  auto pages = [](int lines, bool breakAfter) {
    // There is no @list line, so the play also has the finding that nothing is offered. The lambda
    // asks for the page finding alone, and the other does not disturb it.
    std::string s = "@topic 1 A\n";
    for (int block = 0; block < 50; ++block) {
      for (int k = 0; k < lines; ++k) s += "line\n";
      if (breakAfter) s += "@page\n";
    }
    return scrtool::CheckPlayFile(MustBuild(s)).Has(scrtool::CheckIssue::kTooManyPages);
  };
  EXPECT_TRUE(pages(23, false));  // 50 full pages
  EXPECT_TRUE(pages(23, true));   // still 50: each break follows a full page
  EXPECT_FALSE(pages(0, true));   // only breaks: no page at all
  std::string s = "@topic 1 A\n";
  // 49 * 23 = 1127 lines fill exactly 49 pages, and the end code after the last line does not
  // start another.
  for (int k = 0; k < 49 * 23; ++k) s += "line\n";
  EXPECT_FALSE(scrtool::CheckPlayFile(MustBuild(s)).Has(scrtool::CheckIssue::kTooManyPages));
  s += "x\\\n";  // one more byte on a 50th page
  EXPECT_TRUE(scrtool::CheckPlayFile(MustBuild(s)).Has(scrtool::CheckIssue::kTooManyPages));
}

TEST(ScrtoolCheck, ChecksTheCrossReferencesTheReaderCanSelect) {
  // The reader's layout records the first 60 cross-references: a bad target
  // after them cannot be followed, so only the warning about them remains.
  auto findings = [](int before) {
    // The bad reference comes right after `before` good ones. With 59 before it, it is the 60th
    // and is still recorded, so its target is checked. With 60 before it, it is the 61st, and just
    // the warning about the number remains.
    std::string s = "@list 1\n@topic 1 Refs\n";
    for (int k = 0; k < before; ++k) s += "[[r|0]]\n";
    s += "[[far|999]]\n";
    std::vector<scrtool::CheckIssue> issues;
    for (const auto& f : scrtool::CheckPlayFile(MustBuild(s)).findings) issues.push_back(f.issue);
    return issues;
  };
  using scrtool::CheckIssue;
  EXPECT_EQ(findings(59), std::vector<CheckIssue>{CheckIssue::kCrossRefAboveTopicCount});
  EXPECT_EQ(findings(60), std::vector<CheckIssue>{CheckIssue::kTooManyCrossRefs});
  // Nor is one on the page after the 49th, which is never shown.
  std::string s = "@list 1\n@topic 1 Long\n";
  for (int k = 0; k < 49; ++k) s += "page\n@page\n";
  // This reference falls on page 50. It is the first in the text, so the page limit and not the
  // limit of 60 references keeps it from being checked.
  s += "[[far|999]]\n";
  const scrtool::CheckReport report = scrtool::CheckPlayFile(MustBuild(s));
  ASSERT_EQ(report.findings.size(), 1u) << scrtool::FormatCheckFinding(report.findings[0]);
  EXPECT_EQ(report.findings[0].issue, CheckIssue::kTooManyPages);
}

TEST(ScrtoolCheck, FindsABlockThatDecodingInPlaceWouldOverwrite) {
  // The fifteen letters fill the table and decode two bytes per block byte,
  // catching up with the block; the escapes after them (three nibbles a
  // byte) are overwritten before they are read when bufferSize is only the
  // decoded length.
  std::string source = "@topic 1 A\n";
  // Each letter occurs 4 times and fills one of the 15 places, so the end code, seen once, has to
  // be escaped too. The nibbles are 60 for the letters, 20 * 3 for the bytes 0x80 to 0x93 and 3
  // for the end code, 123 in all. With the filler that makes 62 packed bytes, which decode to 82.
  for (int k = 0; k < 4; ++k) source += "abcdefghijklmno";
  for (int b = 0x80; b < 0x94; ++b) {
    // An escape has 4 characters and a closing zero, so 8 bytes are enough.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", b);
    source += escape;
  }
  source += "\\\n";
  Bytes file = MustBuild(source);
  format::PlayFileView image(file);
  format::TopicIndexEntry e = *image.IndexEntry(1);
  std::vector<std::uint8_t> out(2u * e.length + 1);
  format::DecodeResult r = format::DecodeTopicText(image.Header().charTable.data(), e.length,
                                                   image.Block(e)->data(), out.data(), out.size());
  // Makes sure that the size set next, 82, is really below the 124 of twice the packed length.
  // Otherwise there would be no overrun to find.
  ASSERT_LT(r.written, 2u * e.length);
  // A block at the end of an 82-byte buffer would start at 20. After its first 30 bytes 60
  // characters are written, while the next packed byte is at 50 and already overwritten. The
  // decoded text still fits the buffer, so the finding about the decoded size must stay away.
  PutU16(file, format::kBufferSizeOffset, static_cast<std::uint16_t>(r.written));
  scrtool::CheckReport report = scrtool::CheckPlayFile(file);
  EXPECT_TRUE(report.Has(scrtool::CheckIssue::kBlockOverrun));
  EXPECT_FALSE(report.Has(scrtool::CheckIssue::kDecodedAboveBufferSize));
  EXPECT_FALSE(report.Passed());
}

// The last block ends at the end of the file, so every shorter length cuts a table or a text.
// Length 0 is included.
TEST(ScrtoolCheck, NoShorterFileIsGood) {
  const Bytes good = MustBuild("@list 1 2\n@topic 1 One\n[[two|2]]\n@topic 2 Two\nsecond\n");
  for (std::size_t size = 0; size < good.size(); ++size) {
    ASSERT_FALSE(scrtool::CheckPlayFile(
                     Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)))
                     .Passed())
        << size;
  }
}

// ---------------------------------------------------------------- build and check

// What `scrtool build` prints of a source built as FILE: the source's
// warnings, then each finding of the check of the file with its source line.
std::vector<std::string> BuildFindings(const std::string& source, std::string_view fileName) {
  scrtool::BuiltPlay built;
  std::vector<scrtool::Diagnostic> errors;
  // A failed build gives its errors in place of findings, so an unexpected failure is readable in
  // the comparison.
  if (!scrtool::BuildPlayFile(source, "t.play", built, errors)) return Said(errors);
  std::vector<std::string> lines = Said(built.warnings);
  // The file name goes to the check because some findings depend on the catalogue. The built
  // definition goes to the formatter, which takes from it the source line for a finding about file
  // contents.
  for (const scrtool::CheckFinding& f : scrtool::CheckPlayFile(built.file, fileName).findings)
    lines.push_back(scrtool::FormatBuildFinding("t.play", f, built.play));
  return lines;
}

// Topics 1 to n with a text each, topic n + 1 onwards as `rest` gives them.
std::string Scenes(int n, const std::string& list, const std::string& rest = "") {
  std::string s = "@list " + list + "\n";
  for (int t = 1; t <= n; ++t)
    s += "@topic " + std::to_string(t) + " S" + std::to_string(t) + "\nx\n";
  return s + rest + "@name 400 Next\n";
}

struct BuildFindingCase {
  const char* what;
  std::string source;
  const char* fileName;
  // In the order printed, and empty when nothing is to be said.
  std::vector<std::string> printed;
};

TEST(ScrtoolBuildCheck, EachFindingNamesItsSourceLine) {
  const std::string kNotListed =
      "' is none of the catalogue's names (LANTERN.SCR, HARBOUR.SCR, ORCHARD.SCR, BELLTOWR.SCR, "
      "FERRY.SCR, MILLRACE.SCR, GLASSHSE.SCR, TIDEMARK.SCR, FOX&HARE.SCR, WEAVERS.SCR, "
      "KESTREL.SCR, FROST.SCR, in any letter case), so the main menu does not list it; "
      "playreader ";
  const std::string kLantern =
      "LANTERN.SCR's scenes are topics 1 to 12 (the catalogue's last scene)";
  const BuildFindingCase kCases[] = {
      // Names: 19 characters are cut to the 18 of a cell, 18 are not.
      {"a name the topic list cuts",
       "@list 1 2 1\n@topic 1 Act One, Scene Four\nx\n@topic 2 Act One, Scene One\nx\n@name 3 C\n",
       "FERRY.SCR",
       {"t.play:2: warning: topic list entry 1: the name of topic 1 has 19 characters; the topic "
        "list's cells show 18, so the list cuts it to \"Act One, Scene Fou\""}},
      // Text lines: a window 20 wide shows 16 characters; codes and targets take none.
      {"a text line the viewer cuts",
       "@width 20\n@list 1\n@topic 1 A\n{1}0123456789abcdef{1}\n0123456789\\\nabcdefghij\n"
       "[[0123456789abcdefghi|0]]\n",
       "FERRY.SCR",
       {"t.play:6: warning: topic 1, text offset 35 (line 2 of the text): the line has 20 "
        "characters; a window 20 wide shows 16 of them, and the viewer cuts off \"ghij\"",
        "t.play:7: warning: topic 1, text offset 60 (line 3 of the text): the line has 19 "
        "characters; a window 20 wide shows 16 of them, and the viewer cuts off \"ghi\""}},
      {"a tab in a text",
       "@list 1\n@topic 1 A\na\tb\n",
       "FERRY.SCR",
       {"t.play:3: warning: a tab in the text: the reader has no tab stops, so each tab is "
        "written as the blanks up to the next multiple of 8 characters of the line"}},
      {"a file name outside the catalogue",
       "@list 1\n@topic 1 A\nx\n",
       "drafts/Draft.scr",
       {"t.play: warning: file name: 'Draft.scr" + kNotListed + "drafts/Draft.scr reads it"}},
      {"a catalogue name in any letter case", "@list 1\n@topic 1 A\nx\n", "drafts/lantern.scr", {}},
      {"a catalogue name with fewer scenes",
       Scenes(10, "1 2 3 4 5 6 7 8 9 10 400"),
       "LANTERN.SCR",
       {"t.play: warning: topic 11: " + kLantern +
        ", but 2 of them, from topic 11 on, have no text: the next-scene step stops short "
        "there, showing \"Unable to display 11\" in place of a scene"}},
      {"a scene of a catalogue name without its text",
       Scenes(4, "1 2 3 4 400", "@name 5 Five\n"),
       "LANTERN.SCR",
       {"t.play:10: warning: topic 5: " + kLantern +
        ", but 8 of them, from topic 5 on, have no text: the next-scene step stops short "
        "there, showing \"Unable to display 5\" in place of a scene"}},
      {"a glossary topic among a catalogue name's scenes",
       Scenes(12, "1 2 3 4 5 6 7 8 9 10 11 400"),
       "LANTERN.SCR",
       {"t.play:24: warning: topic 12: a text the topic list does not offer; " + kLantern +
        ", so Next Act/Scene shows it as one: number topics that are no scene above 12"}},
      {"scenes do not matter without the next-scene entry",
       "@list 1\n@topic 1 A\nx\n@topic 2 Glossary\ng\n",
       "LANTERN.SCR",
       {}},
      // Errors.
      {"a listed topic without text",
       "@list 1 2\n@topic 1 One\nA line.\n@name 2 Two\n",
       "FERRY.SCR",
       {"t.play:1: error: topic list entry 2: offers topic 2, which has no text"}},
      {"a source without @list",
       "@-- no list\n@topic 1 One\nA line.\n",
       "FERRY.SCR",
       {"t.play:2: error: the play offers no topic: add an @list line"}},
      {"@offer 0",
       "@list 1\n@topic 1 One\nA line.\n@offer 0\n",
       "FERRY.SCR",
       {"t.play:4: error: the play offers no topic: @offer 0 offers none of the @list entries"}},
      {"a cross-reference to a topic without text",
       "@list 1\n@topic 1 A\nok\n\\x0Dand [[x|3]]\n@name 3 C\n",
       "FERRY.SCR",
       {"t.play:4: error: topic 1, text offset 8: a cross-reference to topic 3, which has no "
        "text"}},
  };
  for (const BuildFindingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BuildFindings(c.source, c.fileName), c.printed) << c.source;
  }
}

// Tabs are replaced while the text is built, so the stored text holds blanks only. Columns count
// shown characters, which leaves out emphasis codes and the codes and target of a cross-reference.
TEST(ScrtoolBuild, TabsAreExpandedToTheNextMultipleOfEightShownCharacters) {
  struct Case {
    const char* what;
    std::string line;  // a text line of topic 1
    std::string text;  // its bytes, without the line end
  };
  // A tab always gives at least one blank: at column 8 it gives 8. In "abc\tx\t" the first tab
  // fills columns 3 to 7, x takes column 8, and the second tab fills 9 to 15. In the reference
  // case the words go on from "ab", so "cd" ends at column 4 and 4 blanks follow. The length 22 is
  // given because that text has two zeros inside.
  const Case kCases[] = {
      {"at the start", "\tx", "        x"},
      {"after characters", "abc\tx\t", "abc     x       "},
      {"at a multiple of eight", "abcdefgh\tx", "abcdefgh        x"},
      {"codes take no column", "{1}ab{1}\tx",
       "\x01"
       "ab\x01      x"},
      {"words follow the text; targets take none", "ab[[cd\tx|0]]\ty",
       std::string("ab\x04\0\0\x05"
                   "cd    x\x05       y",
                   22)},
      {"a line end begins the count again", "abc\\x0D\tx", "abc\r        x"},
      {"a continued line goes on counting", "abc\\\n\tx", "abc     x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Bytes file = MustBuild("@list 1\n@topic 1 A\n" + c.line + "\n");
    Bytes expected = ToBytes(c.text);
    // The source line ends in an ordinary line end, so its 13 and the text's end code follow the
    // expanded characters.
    expected.insert(expected.end(), {13, 0});
    EXPECT_EQ(TextThroughEnd(DecodedText(file, 1)), expected);
  }
}

// ---------------------------------------------------------------- view

TEST(ScrtoolView, TitleAndLastSceneComeFromTheCatalogueElseFromTheFile) {
  // A catalogue name gives the play's title, and another name gives the file name in capitals
  // without directory and last extension. Only the last one goes, so "lantern.scr.bak" keeps its
  // ".SCR" and does not count as the catalogue name. A leading dot starts no extension, and long
  // names are cut to 40 characters.
  const struct {
    const char* path;
    const char* title;
  } kTitles[] = {
      {"plays/lantern.scr", "THE SILVER LANTERN"},  // the catalogue, in any letter case
      {"FOX&HARE.SCR", "THE FOX AND THE HARE"},
      {"drafts/Draft.scr", "DRAFT"},
      {"act.two.scr", "ACT.TWO"},
      {"noextension", "NOEXTENSION"},
      {".scr", ".SCR"},
      {"lantern.scr.bak", "LANTERN.SCR"},
      {"a-very-long-file-name-for-a-draft-of-a-play-in-five-acts.scr",
       "A-VERY-LONG-FILE-NAME-FOR-A-DRAFT-OF-A-P"},
  };
  for (const auto& c : kTitles) EXPECT_EQ(scrtool::PreviewTitle(c.path), c.title) << c.path;

  // Offered: 2, 5 (no text), 3; topic 7 has a text but is not offered.
  const Bytes file = MustBuild(
      "@list 2 5 3 7\n@offer 3\n@topic 2 B\nb\n@topic 3 C\nc\n@name 5 E\n@topic 7 G\ng\n");
  // Topic 5 is offered but has no text, and topic 7 has a text but stands beyond the three offered
  // entries, so neither counts and 3 remains.
  EXPECT_EQ(scrtool::PreviewLastScene("draft.scr", file), 3);
  // The same file under a catalogue name gives the catalogue's number, whatever topics it holds.
  EXPECT_EQ(scrtool::PreviewLastScene("dir/KESTREL.scr", file), 15);
  EXPECT_EQ(scrtool::PreviewLastScene("draft.scr", MustBuild("@topic 1 A\na\n")), 0);
  // Bytes that cannot be opened as a play give 0, as does a play that offers nothing.
  EXPECT_EQ(scrtool::PreviewLastScene("draft.scr", ToBytes("TPH3")), 0);
}

// ---------------------------------------------------------------- files

TEST(ScrtoolFiles, WriteFileAtomicallyLeavesOnlyTheFile) {
  const testsupport::TempDir dir;
  platform::PosixFileSystem files;
  const std::string path = (dir.path() / "PLAY.SCR").string();
  std::string error;
  ASSERT_TRUE(scrtool::WriteFileAtomically(files, path, Bytes{1, 2, 3}, error)) << error;
  // Writes over the first file with fewer bytes, so anything left of the old contents would show
  // in the comparison below.
  ASSERT_TRUE(scrtool::WriteFileAtomically(files, path, Bytes{4, 5}, error)) << error;
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), (Bytes{4, 5}));
  // A new file gets the mode of a newly created file; a replaced one keeps its own.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // With a mask of 022, for example, this is 0644. A temporary file made with a private mode and
  // then renamed would fail here unless its mode was adjusted.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(scrtool::WriteFileAtomically(files, path, Bytes{6}, error)) << error;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::vector<std::string> names;
  DIR* d = opendir(dir.path().c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* entry = readdir(d))
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  closedir(d);
  // No temporary file may remain next to the target after three writes. This has to be checked
  // before DIR.SCR is made, which would be in the listing too.
  EXPECT_EQ(names, std::vector<std::string>{"PLAY.SCR"});
  // A failure names the file and says why in the file system's words.
  ASSERT_EQ(mkdir((dir.path() / "DIR.SCR").c_str(), 0755), 0);
  // Renaming over a read-only file succeeds where the directory is writable, so refusing this
  // target takes a look at the file's own mode.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  struct Case {
    std::string path, reason;
  };
  // One target in a directory that does not exist, one that is itself a directory, and the file
  // just made read-only.
  const Case cases[] = {
      {(dir.path() / "missing/PLAY.SCR").string(), std::strerror(ENOENT)},
      {(dir.path() / "DIR.SCR").string(), "is a directory, not a regular file"},
      {path, "is read-only"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(scrtool::WriteFileAtomically(files, c.path, Bytes{1}, error)) << c.path;
    // The complete message is compared, so it must give the path exactly as it was passed in.
    EXPECT_EQ(error, "cannot write " + c.path + ": " + c.reason);
  }
}

}  // namespace
