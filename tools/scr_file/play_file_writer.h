// Writing a PlayDefinition as a play file (docs/play-file-format.md): the
// character table, the nibble encoding of every text, the buffer size, and
// the tables laid out after the header, the play's facts after them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/play_file_format.h"
#include "tools/scr_file/diagnostic.h"
#include "tools/scr_file/play_definition.h"

namespace scrtool {

using CharTable = std::array<std::uint8_t, format::kCharTableSize>;

// The 15 bytes that occur most often in all the texts together, the most
// frequent first; a tie goes to the smaller byte value. When fewer than 15
// different bytes occur, the rest of the table is filled with the smallest
// byte values that do not occur, so that no two entries are equal.
CharTable ChooseCharTable(const PlayDefinition& play);

struct EncodedText {
  std::vector<std::uint8_t> block;
  std::size_t decodedLength;  // what the decoder gives for the block, filler code included
};

// Packs `text` into nibbles, low half of each byte first: a byte of the table
// is its index, any other byte the escape nibble and its two halves, low
// first. A block whose codes end in a low half gets a filler code in the high
// half: the first table entry that is not the end code, so that the byte it
// decodes to can be told from the text.
EncodedText EncodeTopicText(std::span<const std::uint8_t> text, const CharTable& table);

// The sizes of EncodeTopicText's result, counted without packing the text.
struct EncodedSize {
  std::size_t block;
  std::size_t decodedLength;
};

// The encoding of a whole play, counted once: the table chosen for its
// texts and the size of each topic's block ({0, 0} for a topic without
// text). The blocks themselves are packed only into the file.
struct PlayEncoding {
  CharTable table;
  std::vector<EncodedSize> sizes;  // by topic number - 1
};
PlayEncoding EncodePlay(const PlayDefinition& play);

// Writes the file into `out`, each block packed in its place (the file is
// the only copy of the packed texts). Fails (errors naming `sourceName` and
// the line each is about, `out` left empty) for a name that does not fit its slot, a title
// above the 65,535 characters of a fact, a topic list of
// other than one entry a topic, a block or buffer size above 65,535, a name
// table above the 65,535 bytes the reader loads as one block, or more than
// 10,923 topics: files beyond it cannot be addressed with 16-bit topic index
// offsets, so they are not portable. bufferSize is the smallest
// that holds every topic's decoded output and twice its block length, at least 1.
bool WritePlayFile(const PlayDefinition& play, std::string_view sourceName,
                   std::vector<std::uint8_t>& out, std::vector<Diagnostic>& errors);
// The same with the play's encoding already counted (EncodePlay of `play`).
bool WritePlayFile(const PlayDefinition& play, const PlayEncoding& encoding,
                   std::string_view sourceName, std::vector<std::uint8_t>& out,
                   std::vector<Diagnostic>& errors);

// Little-endian numbers into bytes already there: out[at] and the bytes after.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value);
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value);

}  // namespace scrtool
