// Writes the seeds of the play file fuzz target into the folder given: the
// topics of the sample plays named after --longest, each cut out as a play
// of its own (a topic whose play would pass that many bytes as plays of its
// parts), and a few small hand-made play files, each of which reaches a
// corner of the format the sample plays do not (many pages and
// cross-references, nested colour switches, narrow and too-wide windows,
// escapes and filler nibbles, damaged tables, the play's facts), and a few that are no play
// file at all.
//
// A whole sample play (50 to 70 KB, its tables alone 10 KB) takes the target
// as long as all its topics one by one, and a mutation in one of its topics
// pays for showing every other one again; a topic a seed keeps the sample's
// real texts, header and name slot at a size the fuzzer tries thousands of a
// second. The whole sample plays are still read, after the fuzzing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/byte_cursor.h"
#include "format/play_file_format.h"
#include "format/topic_text_decoder.h"
#include "tools/scr_file/play_file_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace pf = format;

// The play as scrtool writes it; a seed that cannot be written stops the program.
Bytes Build(const scrtool::PlayDefinition& play) {
  Bytes out;
  std::vector<scrtool::Diagnostic> errors;
  if (!scrtool::WritePlayFile(play, "seed", out, errors)) {
    for (const scrtool::Diagnostic& e : errors)
      std::fprintf(stderr, "make_seeds: %s\n", scrtool::FormatDiagnostic(e).c_str());
    std::exit(1);
  }
  return out;
}

// A play in name slots of 16 bytes and a window of `width` columns.
scrtool::PlayDefinition SeedPlay(std::vector<scrtool::TopicDefinition> topics,
                                 std::vector<std::uint16_t> list, std::uint8_t width = 80) {
  scrtool::PlayDefinition play;
  play.nameSize = 16;
  play.windowWidth = width;
  play.listCount = static_cast<std::uint16_t>(list.size());
  play.topics = std::move(topics);
  play.topicList = std::move(list);
  return play;
}

// A file written with name slots of one byte, taken down to slots of none:
// the name table is dropped, and the index, the list and the blocks move up.
Bytes WithoutNameTable(Bytes file) {
  pf::ByteCursor header(file);
  header.Seek(pf::kTopicCountOffset);
  const std::size_t n = *header.U16Le();
  file.erase(file.begin() + pf::kNameTableOffset,
             file.begin() + pf::kNameTableOffset + static_cast<std::ptrdiff_t>(n));
  file[pf::kNameSizeOffset] = 0;
  for (std::size_t t = 0; t < n; ++t) {
    const std::size_t entry = pf::kNameTableOffset + t * pf::kIndexEntrySize;
    pf::ByteCursor at(file);
    at.Seek(entry);
    const std::uint32_t offset = *at.U32Le();
    if (offset != pf::kNoText) scrtool::PutU32(file, entry, offset - static_cast<std::uint32_t>(n));
  }
  return file;
}

struct CutTopic {
  std::size_t topic;  // its number in the sample
  std::size_t part;   // 0 for the whole topic, else its part, from 1
  Bytes file;
};

// A play of one topic: the sample's header (its buffer size, window width,
// name size and character table), the topic's name slot and `block`.
Bytes OneTopicPlay(const Bytes& sample, std::span<const std::uint8_t> slot,
                   std::span<const std::uint8_t> block) {
  Bytes play(sample.begin(), sample.begin() + pf::kHeaderSize);
  play[pf::kFlagsOffset] = 0;  // the sample's facts are not taken along
  scrtool::PutU16(play, pf::kTopicCountOffset, 1);
  scrtool::PutU16(play, pf::kListCountOffset, 1);
  play.insert(play.end(), slot.begin(), slot.end());
  const std::size_t indexAt = play.size();
  const std::size_t listAt = indexAt + pf::kIndexEntrySize;
  const std::size_t blockAt = listAt + pf::kListEntrySize;
  play.resize(blockAt);
  scrtool::PutU32(play, indexAt, static_cast<std::uint32_t>(blockAt));
  scrtool::PutU16(play, indexAt + 4, static_cast<std::uint16_t>(block.size()));
  scrtool::PutU16(play, listAt, 1);
  play.insert(play.end(), block.begin(), block.end());
  return play;
}

// The text of `block` cut at line ends outside a cross-reference's words
// into parts whose blocks, each with its end code and encoded again with the
// sample's table, take at most `room` bytes (a part of one line may take
// more).
std::vector<Bytes> SplitBlock(std::span<const std::uint8_t> block, const scrtool::CharTable& table,
                              std::size_t room) {
  Bytes text(block.size() * 2 + 1);
  text.resize(pf::DecodeTopicText(table.data(), static_cast<std::uint16_t>(block.size()),
                                  block.data(), text.data(), text.size())
                  .written);
  std::vector<Bytes> parts;
  std::size_t from = 0, lastCut = 0;
  std::size_t nibbles = 0, nibblesAtFrom = 0, nibblesAtCut = 0;  // counted from the text's start
  auto tooLong = [&] { return (nibbles - nibblesAtFrom + 4) / 2 > room && lastCut > from; };
  auto cutAtLast = [&] {
    Bytes part(text.begin() + static_cast<std::ptrdiff_t>(from),
               text.begin() + static_cast<std::ptrdiff_t>(lastCut));
    part.push_back(pf::kEndOfText);
    parts.push_back(scrtool::EncodeTopicText(part, table).block);
    from = lastCut;
    nibblesAtFrom = nibblesAtCut;
  };
  bool inWords = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != pf::kEndOfText; ++i) {
    // A byte of the table is one nibble, any other an escape and two.
    nibbles += std::find(table.begin(), table.end(), text[i]) != table.end() ? 1 : 3;
    if (text[i] == pf::kCrossRefStart) {
      i += 2;  // its target, two bytes of any value
      nibbles += 6;
      continue;
    }
    if (text[i] == pf::kCrossRefSwitch) inWords = !inWords;
    if (text[i] != pf::kLineEnd || inWords) continue;
    if (tooLong()) cutAtLast();
    lastCut = i + 1;
    nibblesAtCut = nibbles;
  }
  if (tooLong()) cutAtLast();
  lastCut = std::min(i, text.size());  // the end code, or the end of a text without one
  if (from < lastCut) cutAtLast();
  return parts;
}

// Each topic with a text of a sample play, as a play of that one topic; a
// topic whose play would pass `longest` bytes, as plays of its parts.
// Nothing when the file is no play file or has no text whose block lies in
// it.
std::vector<CutTopic> CutTopics(const Bytes& sample, std::size_t longest) {
  std::vector<CutTopic> cuts;
  pf::ByteCursor at(sample);
  if (sample.size() < pf::kHeaderSize || !std::equal(pf::kMagic, pf::kMagic + 4, sample.begin()))
    return cuts;
  at.Seek(pf::kTopicCountOffset);
  const std::size_t n = *at.U16Le();
  const std::size_t s = sample[pf::kNameSizeOffset];
  const std::size_t index = pf::kNameTableOffset + n * s;
  const std::size_t tables = pf::kHeaderSize + s + pf::kIndexEntrySize + pf::kListEntrySize;
  scrtool::CharTable table;
  std::copy_n(sample.begin() + pf::kCharTableOffset, table.size(), table.begin());
  for (std::size_t t = 0; t < n; ++t) {
    if (!at.Seek(pf::kNameTableOffset + t * s)) continue;
    const std::optional<std::span<const std::uint8_t>> slot = at.Bytes(s);
    if (!slot || !at.Seek(index + t * pf::kIndexEntrySize)) continue;
    const std::optional<std::uint32_t> offset = at.U32Le();
    const std::optional<std::uint16_t> length = at.U16Le();
    if (!offset || !length || *offset == pf::kNoText || !at.Seek(*offset)) continue;
    const std::optional<std::span<const std::uint8_t>> block = at.Bytes(*length);
    if (!block) continue;
    if (tables + block->size() <= longest || longest <= tables) {
      cuts.push_back({t + 1, 0, OneTopicPlay(sample, *slot, *block)});
      continue;
    }
    const std::vector<Bytes> parts = SplitBlock(*block, table, longest - tables);
    for (std::size_t k = 0; k < parts.size(); ++k)
      cuts.push_back({t + 1, k + 1, OneTopicPlay(sample, *slot, parts[k])});
  }
  return cuts;
}

std::optional<Bytes> ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  Bytes bytes;
  std::uint8_t chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

// "plays/LANTERN.SCR" -> "LANTERN".
std::string Stem(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Text helpers: control codes and cross-references as bytes.
struct Text {
  Bytes bytes;
  Text& Add(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Text& Code(std::uint8_t c) {
    bytes.push_back(c);
    return *this;
  }
  Text& Line(std::string_view s = {}) { return Add(s).Code(pf::kLineEnd); }
  Text& Ref(std::uint16_t topic, std::string_view words) {
    Code(pf::kCrossRefStart).Code(topic & 0xFF).Code(topic >> 8).Code(pf::kCrossRefSwitch);
    return Add(words).Code(pf::kCrossRefSwitch);
  }
  Bytes End() {
    Bytes done = bytes;
    done.push_back(pf::kEndOfText);
    return done;
  }
};

scrtool::PlayDefinition SmallPlay() {
  Text scene;
  scene.Code(pf::kEmphasis1).Line("ACT ONE").Code(pf::kEmphasis1).Line();
  scene.Add("In the ").Ref(2, "harbour").Add(" at dawn, by the ").Ref(3, "old mill").Line(".");
  scene.Add("  ")
      .Ref(3, "wheel")
      .Add(" and ")
      .Code(pf::kEmphasis2)
      .Add("rope")
      .Code(pf::kEmphasis2)
      .Line();
  scene.Add("Back to the ").Ref(0, "list").Line(".").Code(pf::kPageBreak);
  scene.Line("Second page: the ").Code(pf::kEmphasis3).Add("end").Code(pf::kEmphasis3).Line(".");
  Text harbour;
  harbour.Line("A harbour.").Add("See ").Ref(1, "the scene").Line(".");
  return SeedPlay(
      {{"Act One", true, scene.End()}, {"Harbour", true, harbour.End()}, {"Mill", false, {}}},
      {1, 2, 3});
}

// More than 49 pages, more than 60 cross-references, seven nested switches,
// a page that begins inside a switched-on passage, lines past the last column.
scrtool::PlayDefinition LongPlay() {
  Text text;
  text.Code(1).Code(2).Code(3).Code(1).Code(2).Code(3).Code(1).Line("deep");
  text.Code(1).Code(3).Code(2).Code(1).Code(3).Code(2).Line("shallow");
  text.Code(2);
  for (int line = 0; line < 23 * 52; ++line) {
    if (line % 17 == 0) text.Ref(static_cast<std::uint16_t>(1 + line % 3), "word").Add(" ");
    if (line % 23 == 5) text.Add("on ").Ref(2, "a").Add(" ").Ref(3, "line").Add(" ").Ref(0, "x");
    if (line % 101 == 0) text.Add(std::string(90, 'w'));
    text.Line(line % 2 == 0 ? "more" : "");
    if (line == 400) text.Code(2);
    if (line == 600) text.Code(pf::kPageBreak).Code(pf::kPageBreak);
  }
  return SeedPlay({{"Long", true, text.End()},
                   {"Two", true, Text().Line("two").End()},
                   {"", true, Text().End()}},
                  {1, 2, 3});
}

// Cross-references scattered over lines and columns, for moving the selection
// up and down.
scrtool::PlayDefinition GridPlay() {
  Text text;
  const int columns[][4] = {
      {3, 30, 0, 0}, {5, 12, 40, 0}, {5, 12, 0, 0}, {60, 0, 0, 0}, {1, 20, 30, 50}};
  for (const auto& row : columns) {
    int at = 2;
    for (int c : row) {
      if (c == 0) break;
      while (at < c) {
        text.Add(" ");
        ++at;
      }
      text.Ref(1, "ab");
      at += 2;
    }
    text.Line();
  }
  return SeedPlay({{"Grid", true, text.End()}}, {1}, 70);
}

scrtool::PlayDefinition NarrowPlay(std::uint8_t width, std::uint8_t nameSize) {
  Text text;
  text.Line("narrow window text that runs on")
      .Ref(1, "self")
      .Line()
      .Code(pf::kPageBreak)
      .Line("p2");
  for (int i = 0; i < 30; ++i) text.Line("x");
  scrtool::PlayDefinition play =
      SeedPlay({{nameSize > 1 ? "N" : "", true, text.End()}, {}}, {1, 2}, width);
  play.nameSize = nameSize;
  return play;
}

// Escapes everywhere: the first line's fourteen letters, three times each,
// and the line end fill the character table, so that every other byte is
// escaped: letters, literal control codes, the byte 0xFF and the end code.
scrtool::PlayDefinition EscapePlay() {
  Text text;
  text.Line("abcdefghijklmnabcdefghijklmnabcdefghijklmn");
  text.Add("ZZ\xFF\x7F").Line("QX").Code(14).Code(6).Code(11).Line("\x01\x01");
  return SeedPlay({{"Esc", true, text.End()}}, {1});
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The topics of each sample play, cut out as plays of at most `longest`
// bytes; false (after a message) for a sample that cannot be read or gives
// none.
bool AddSampleCuts(const std::string& path, std::size_t longest,
                   std::vector<std::pair<std::string, Bytes>>& seeds) {
  const std::optional<Bytes> sample = ReadFile(path);
  if (!sample) {
    std::perror(path.c_str());
    return false;
  }
  const std::vector<CutTopic> cuts = CutTopics(*sample, longest);
  if (cuts.empty()) {
    std::fprintf(stderr, "make_seeds: %s: no topic with a text to cut out\n", path.c_str());
    return false;
  }
  for (const CutTopic& cut : cuts) {
    std::string name = Stem(path) + "-topic-" + std::to_string(cut.topic);
    if (cut.part > 0) name += "-part-" + std::to_string(cut.part);
    seeds.push_back({name + ".SCR", cut.file});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool cutting = argc >= 4 && std::string_view(argv[2]) == "--longest";
  const long longest = cutting ? std::strtol(argv[3], nullptr, 10) : 0;
  if (argc < 2 || (argc > 2 && (!cutting || longest <= 0))) {
    std::fprintf(stderr, "usage: make_seeds FOLDER [--longest BYTES SAMPLE.SCR...]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<std::pair<std::string, Bytes>> seeds;
  for (int k = 4; k < argc; ++k)
    if (!AddSampleCuts(argv[k], static_cast<std::size_t>(longest), seeds)) return 1;
  std::vector<std::pair<std::string, Bytes>> made = {
      {"small.SCR", Build(SmallPlay())},
      {"long.SCR", Build(LongPlay())},
      {"grid.SCR", Build(GridPlay())},
      {"narrow17.SCR", Build(NarrowPlay(17, 2))},
      {"narrow3.SCR", Build(NarrowPlay(3, 1))},
      {"wide.SCR", WithoutNameTable(Build(NarrowPlay(81, 1)))},
      {"escape.SCR", Build(EscapePlay())},
      {"empty.SCR", {}},
      {"magic-only.SCR", {'T', 'P', 'H', '2'}},
  };
  seeds.insert(seeds.end(), made.begin(), made.end());
  // Damaged tables: a list entry past the topics, a name length past its
  // slot, a block longer than the buffer, a block past the file's end.
  Bytes damaged = Build(SmallPlay());
  {
    const std::size_t n = 3, s = 16;
    const std::size_t listAt = pf::kHeaderSize + n * (s + pf::kIndexEntrySize);
    scrtool::PutU16(damaged, listAt + 2, 900);
    damaged[pf::kHeaderSize + s] = 200;
    const std::size_t index = pf::kHeaderSize + n * s;
    scrtool::PutU16(damaged, index + 4, 0xFFFF);
    scrtool::PutU32(damaged, index + pf::kIndexEntrySize, 0x7FFFFFF0u);
    scrtool::PutU16(damaged, pf::kListCountOffset, 7);
  }
  seeds.push_back({"damaged.SCR", damaged});
  // The play's facts: a title, and a fact of a key the reader skips.
  scrtool::PlayDefinition titled = SmallPlay();
  titled.facts.title = "The Harbour at Dawn";
  Bytes facts = Build(titled);
  {
    const std::size_t record =
        pf::kHeaderSize + 3 * (16 + pf::kIndexEntrySize + pf::kListEntrySize);
    facts[record + pf::kFactsHeadSize] = 0x7F;
  }
  seeds.push_back({"facts.SCR", Build(titled)});
  seeds.push_back({"facts-unknown-key.SCR", facts});
  Bytes badMagic = Build(SmallPlay());
  badMagic[3] = '1';
  seeds.push_back({"bad-magic.SCR", badMagic});
  Bytes shortHeader = Build(SmallPlay());
  shortHeader.resize(20);
  seeds.push_back({"short-header.SCR", shortHeader});

  for (const auto& [name, bytes] : seeds)
    if (!WriteFile(folder + "/" + name, bytes)) {
      std::perror(name.c_str());
      return 1;
    }
  return 0;
}
