// The bytes of a play file (docs/play-file-format.md tells the same as a grammar).
//
//   offset 0                 header, 28 bytes (below)
//   28                       name table: topicCount slots of nameSize bytes;
//                            a slot is a length byte L then L characters
//   28 + N*S                 topic index: N entries of 6 bytes
//                            (offset u32, length u16); offset 0xFFFFFFFF: no text
//   28 + N*(S+6)             topic list: N topic numbers, u16 each
//   28 + N*(S+8)             the play's facts, when the header's flags say so
//                            (play_facts.h)
//   anywhere after           topic blocks: packed nibbles, see DecodeTopicText
//
// All numbers are little-endian and unsigned. Topics are numbered from 1.
#pragma once

#include <cstdint>

namespace format {

inline constexpr char kMagic[4] = {'T', 'P', 'H', '2'};

// Header field offsets.
inline constexpr int kHeaderSize = 28;
inline constexpr int kMagicOffset = 0;         // 4 bytes
inline constexpr int kTopicCountOffset = 4;    // u16, N
inline constexpr int kBufferSizeOffset = 6;    // u16, B: size of the decoded-text buffer
inline constexpr int kListCountOffset = 8;     // u16, M: entries the picker offers
inline constexpr int kNameSizeOffset = 10;     // u8, S: bytes per name slot, length byte included
inline constexpr int kWindowWidthOffset = 11;  // u8, W: viewer window width, frame included
inline constexpr int kCharTableOffset = 12;    // 15 bytes: characters of nibble codes 0..14
inline constexpr int kCharTableSize = 15;
inline constexpr int kFlagsOffset = 27;  // u8: bits of kFlag..., the others 0

// Flags of the header's byte 27. Files written before the flags have 0
// there, and a reader that knows none of them reads the file as ever.
inline constexpr std::uint8_t kFlagPlayFacts = 0x01;  // the play's facts follow the tables

// The record of the play's facts (play_facts.h): "FACT", the size of its
// facts (u32), then each fact as its key (u8), length (u16) and bytes.
inline constexpr char kFactsMagic[4] = {'F', 'A', 'C', 'T'};
inline constexpr int kFactsHeadSize = 8;       // the magic and the size
inline constexpr int kFactHeadSize = 3;        // a fact's key and length
inline constexpr std::uint8_t kFactTitle = 1;  // the play's title, code page 437, not empty

inline constexpr int kNameTableOffset = kHeaderSize;
inline constexpr int kIndexEntrySize = 6;
inline constexpr int kListEntrySize = 2;
inline constexpr std::uint32_t kNoText = 0xFFFFFFFFu;

// The longest file a play can need, 4,295,032,829 bytes: a topic block
// begins at 0xFFFFFFFE at the most (0xFFFFFFFF means no text) and has up to
// 65,535 bytes (its u16 length); the tables end long before (28 + N*(S+8)
// with N = 65,535 and S = 255 is 17,235,733). Bytes past it no topic can
// reach.
inline constexpr std::uint64_t kLongestPlayFile = std::uint64_t{kNoText - 1} + 0xFFFFu;

// Nibble codes of a topic block.
// The next two nibbles are a literal byte, low first.
inline constexpr std::uint8_t kEscapeNibble = 15;

// Control codes of a decoded topic text.
inline constexpr std::uint8_t kEndOfText = 0;
inline constexpr std::uint8_t kEmphasis1 = 1;
inline constexpr std::uint8_t kEmphasis2 = 2;
inline constexpr std::uint8_t kEmphasis3 = 3;
inline constexpr std::uint8_t kCrossRefStart = 4;   // then the target topic, u16
inline constexpr std::uint8_t kCrossRefSwitch = 5;  // opens and closes the highlighted words
inline constexpr std::uint8_t kPageBreak = 12;
inline constexpr std::uint8_t kLineEnd = 13;

// The topic number a play file lists to offer the scene after the one read last.
inline constexpr std::uint16_t kNextScenePseudoTopic = 400;

}  // namespace format
