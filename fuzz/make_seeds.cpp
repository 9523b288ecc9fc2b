// Writes a few small hand-made play files into the folder given, as seeds for
// the play file fuzz target beside the sample plays: each one reaches a corner
// of the format the sample plays do not (many pages and cross-references,
// nested colour switches, narrow and too-wide windows, escapes and filler
// nibbles, damaged tables), and a few that are no play file at all.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "playfile/play_file_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace pf = playfile;

struct SeedTopic {
  std::string name;
  std::optional<Bytes> text;  // the decoded text, end code included; none: no text
};

struct SeedPlay {
  std::uint8_t nameSize = 16;
  std::uint8_t windowWidth = 80;
  std::vector<SeedTopic> topics;
  std::vector<std::uint16_t> list;  // padded with topic 1 to topicCount entries
  std::uint16_t listCount = 0;
  std::string charTable = " etaoinsrhld\r.";  // padded with the end code to 15 bytes
};

void PutU16(Bytes& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Packs a text into nibbles: a table character takes one, any other byte an
// escape and two (low half first).
Bytes Encode(const Bytes& text, const std::uint8_t* table) {
  std::vector<std::uint8_t> nibbles;
  for (std::uint8_t byte : text) {
    int code = -1;
    for (int i = 0; i < pf::kCharTableSize; ++i)
      if (table[i] == byte) {
        code = i;
        break;
      }
    if (code >= 0) {
      nibbles.push_back(static_cast<std::uint8_t>(code));
    } else {
      nibbles.push_back(pf::kEscapeNibble);
      nibbles.push_back(byte & 0x0F);
      nibbles.push_back(byte >> 4);
    }
  }
  if (nibbles.size() % 2 != 0) nibbles.push_back(0);  // filler, decoded past the end code
  Bytes block;
  for (std::size_t i = 0; i < nibbles.size(); i += 2)
    block.push_back(static_cast<std::uint8_t>(nibbles[i] | (nibbles[i + 1] << 4)));
  return block;
}

Bytes Build(const SeedPlay& play) {
  const std::size_t n = play.topics.size();
  const std::size_t s = play.nameSize;
  Bytes out(pf::kHeaderSize + n * (s + pf::kIndexEntrySize + pf::kListEntrySize), 0);
  for (int i = 0; i < 4; ++i) out[pf::kMagicOffset + i] = static_cast<std::uint8_t>(pf::kMagic[i]);
  PutU16(out, pf::kTopicCountOffset, static_cast<std::uint16_t>(n));
  PutU16(out, pf::kListCountOffset, play.listCount);
  out[pf::kNameSizeOffset] = play.nameSize;
  out[pf::kWindowWidthOffset] = play.windowWidth;
  std::string table = play.charTable;
  table.resize(pf::kCharTableSize, '\0');
  for (int i = 0; i < pf::kCharTableSize; ++i)
    out[pf::kCharTableOffset + i] = static_cast<std::uint8_t>(table[i]);

  std::size_t bufferSize = 2;
  const std::size_t indexAt = pf::kHeaderSize + n * s;
  const std::size_t listAt = indexAt + n * pf::kIndexEntrySize;
  for (std::size_t t = 0; t < n; ++t) {
    const SeedTopic& topic = play.topics[t];
    if (s > 0) {
      std::size_t length = topic.name.size() < s ? topic.name.size() : s - 1;
      out[pf::kHeaderSize + t * s] = static_cast<std::uint8_t>(length);
      for (std::size_t i = 0; i < length; ++i)
        out[pf::kHeaderSize + t * s + 1 + i] = static_cast<std::uint8_t>(topic.name[i]);
    }
    const std::size_t entry = indexAt + t * pf::kIndexEntrySize;
    if (!topic.text) {
      PutU32(out, entry, pf::kNoText);
      continue;
    }
    Bytes block = Encode(*topic.text, &out[pf::kCharTableOffset]);
    PutU32(out, entry, static_cast<std::uint32_t>(out.size()));
    PutU16(out, entry + 4, static_cast<std::uint16_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    // Room for the whole output, filler included, and for decoding in place.
    std::size_t need =
        2 * block.size() > topic.text->size() + 1 ? 2 * block.size() : topic.text->size() + 1;
    if (need > bufferSize) bufferSize = need;
  }
  PutU16(out, pf::kBufferSizeOffset,
         static_cast<std::uint16_t>(bufferSize > 0xFFFF ? 0xFFFF : bufferSize));
  for (std::size_t k = 0; k < n; ++k)
    PutU16(out, listAt + k * 2, k < play.list.size() ? play.list[k] : 1);
  return out;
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

SeedPlay SmallPlay() {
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
  SeedPlay play;
  play.topics = {{"Act One", scene.End()}, {"Harbour", harbour.End()}, {"Mill", std::nullopt}};
  play.list = {1, 2, 3};
  play.listCount = 3;
  return play;
}

// More than 49 pages, more than 60 cross-references, seven nested switches,
// a page that begins inside a switched-on passage, lines past the last column.
SeedPlay LongPlay() {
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
  SeedPlay play;
  play.topics = {{"Long", text.End()}, {"Two", Text().Line("two").End()}, {"", Text().End()}};
  play.list = {1, 2, 3};
  play.listCount = 3;
  return play;
}

// Cross-references scattered over lines and columns, for moving the selection
// up and down.
SeedPlay GridPlay() {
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
  SeedPlay play;
  play.windowWidth = 70;
  play.topics = {{"Grid", text.End()}};
  play.list = {1};
  play.listCount = 1;
  return play;
}

SeedPlay NarrowPlay(std::uint8_t width, std::uint8_t nameSize) {
  Text text;
  text.Line("narrow window text that runs on")
      .Ref(1, "self")
      .Line()
      .Code(pf::kPageBreak)
      .Line("p2");
  for (int i = 0; i < 30; ++i) text.Line("x");
  SeedPlay play;
  play.windowWidth = width;
  play.nameSize = nameSize;
  play.topics = {{"N", text.End()}, {"", std::nullopt}};
  play.list = {1, 2};
  play.listCount = 2;
  return play;
}

// Escapes everywhere: a table without the letters used, literal control
// codes and the byte 0xFF.
SeedPlay EscapePlay() {
  Text text;
  text.Add("ZZ\xFF\x7F").Line("QX").Code(14).Code(6).Code(11).Line("\x01\x01");
  SeedPlay play;
  play.charTable = "abc";
  play.topics = {{"Esc", text.End()}};
  play.list = {1};
  play.listCount = 1;
  return play;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<std::pair<std::string, Bytes>> seeds = {
      {"small.SCR", Build(SmallPlay())},        {"long.SCR", Build(LongPlay())},
      {"grid.SCR", Build(GridPlay())},          {"narrow17.SCR", Build(NarrowPlay(17, 2))},
      {"narrow3.SCR", Build(NarrowPlay(3, 1))}, {"wide.SCR", Build(NarrowPlay(81, 0))},
      {"escape.SCR", Build(EscapePlay())},      {"empty.SCR", {}},
      {"magic-only.SCR", {'T', 'P', 'H', '2'}},
  };
  // Damaged tables: a list entry past the topics, a name length past its
  // slot, a block longer than the buffer, a block past the file's end.
  Bytes damaged = Build(SmallPlay());
  {
    const std::size_t n = 3, s = 16;
    const std::size_t listAt = pf::kHeaderSize + n * (s + pf::kIndexEntrySize);
    PutU16(damaged, listAt + 2, 900);
    damaged[pf::kHeaderSize + s] = 200;
    const std::size_t index = pf::kHeaderSize + n * s;
    PutU16(damaged, index + 4, 0xFFFF);
    PutU32(damaged, index + pf::kIndexEntrySize, 0x7FFFFFF0u);
    PutU16(damaged, pf::kListCountOffset, 7);
  }
  seeds.push_back({"damaged.SCR", damaged});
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
